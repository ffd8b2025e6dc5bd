// The description of the model interface for the runners, and the runner's
// own model interface built from it.
#include "parallel/runner_model.h"

#include "base/legacy_context.h"
#include "model/extraction.h"
#include "model/template_writer.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// The runner's model interface and what all its runs share.
struct RunnerModel {
  ModelInterfaceTable mio;
  ModelRunSetup setup;
};

RunnerModel& runner_model() {
  static RunnerModel model;
  return model;
}

}  // namespace

ModelDescription describe_model(const ModelInterfaceCopies& copies, int nlineadvance,
                                const ModelRunSetup& setup) {
  ModelDescription d;
  d.MODINFILE = copies.MODINFILE;
  d.TEMPLATEFILE = copies.TEMPLATEFILE;
  d.parameter_names = setup.parameter_names;
  d.NW = setup.widths;
  d.CATEGORY = copies.CATEGORY;
  d.observation_names = setup.observation_names;
  d.MODOUTFILE = copies.MODOUTFILE;
  d.INSTRUCTIONFILE = copies.INSTRUCTIONFILE;
  d.marker_delimiter = copies.marker_delimiter;
  d.read_flags = setup.read_category;
  d.instruction_text = copies.instruction_text;
  d.line_start = copies.line_start;
  d.NOPOINT = setup.nopoint;
  d.DOUBLEFLAG = setup.double_protocol;
  d.NLINEADV = nlineadvance;
  return d;
}

void reset_runner_model() { runner_model() = RunnerModel{}; }

bool allocate_runner_values(int npt) {
  int ifail = 0;
  MIO_INI_ALLOC(runner_model().mio, ifail, npt);
  return ifail == 0;
}

RunnerSetupStep install_model_description(const ModelDescription& d) {
  RunnerModel& model = runner_model();
  model.mio = ModelInterfaceTable{};
  // The only files a runner has opened are signal files, since deleted; a
  // model input file may now hold one of their file numbers, and the check
  // against files opened before would take it for the same file.
  forget_opened_files();
  ModelInterfaceTable& mio = model.mio;
  if (!install_model_input_files(mio, d.MODINFILE, d.TEMPLATEFILE)) {
    return RunnerSetupStep::kInputFiles;
  }
  int ifail = 0;
  const int npt = static_cast<int>(d.parameter_names.size());
  MIO_INI_ALLOC(mio, ifail, npt);
  std::vector<int> widths;
  if (ifail == 0) MIO_INI_TEMPLATE(legacy_context(), mio, ifail, npt, d.parameter_names, widths);
  if (ifail != 0) return RunnerSetupStep::kTemplates;
  if (!install_model_output_files(mio, d.MODOUTFILE, d.INSTRUCTIONFILE, d.CATEGORY,
                                  d.marker_delimiter)) {
    return RunnerSetupStep::kOutputFiles;
  }
  if (!install_instructions(mio, d.instruction_text, d.line_start)) {
    return RunnerSetupStep::kInstructions;
  }
  mio.instructions.line_advance_count = d.NLINEADV;
  mio.fresh_input_files = true;

  ModelRunSetup& setup = model.setup;
  setup.parameter_names = d.parameter_names;
  // The widths the dispatcher measured, so that both write the same texts.
  setup.widths = d.NW;
  setup.nopoint = d.NOPOINT;
  setup.double_protocol = d.DOUBLEFLAG;
  setup.observation_names = d.observation_names;
  setup.read_category = d.read_flags;
  setup.progress_unit = 0;     // the runner writes its own progress lines
  setup.extraction_unit = 0;   // no listing; its messages go to the console
  setup.cleared_files = model_output_files_to_clear(legacy_context(), mio);
  return RunnerSetupStep::kNone;
}

bool clear_runner_model_output() {
  return clear_model_output(legacy_context(), runner_model().setup.cleared_files);
}

bool write_runner_model_input(std::vector<double>& values) {
  RunnerModel& model = runner_model();
  int ifail = 0;
  MIO_ADA_WRITEMODELINPUT(legacy_context(), model.mio, ifail, model.setup.parameter_names,
                          model.setup.nopoint, model.setup.widths, model.setup.double_protocol,
                          values);
  return ifail == 0;
}

bool extract_runner_values(std::vector<double>& values, std::string& instruction) {
  RunnerModel& model = runner_model();
  int ifail = 0;
  values.assign(model.setup.observation_names.size(), 0.0);
  MIO_EXT(legacy_context(), model.mio, ifail, model.setup.extraction_unit,
          model.setup.observation_names, model.setup.read_category, values, instruction);
  return ifail == 0;
}

}  // namespace kalvorin
