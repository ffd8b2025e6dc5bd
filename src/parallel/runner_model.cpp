// The runner's own model interface, built from the description it receives.
#include "parallel/runner_model.h"

#include "base/run_context.h"
#include "model/extraction.h"
#include "model/template_writer.h"
#include "platform/units.h"

namespace kalvorin {

bool allocate_runner_values(RunContext& ctx, RunnerModel& model, int npt) {
  int ifail = 0;
  MIO_INI_ALLOC(ctx, model.mio, ifail, npt);
  return ifail == 0;
}

RunnerSetupStep install_model_description(RunContext& ctx, RunnerModel& model,
                                          const ModelInterfaceTable& received,
                                          const ModelRunSetup& received_setup) {
  model.mio = ModelInterfaceTable{};
  // The only files a runner has opened are signal files, since deleted; a
  // model input file may now hold one of their file numbers, and the check
  // against files opened before would take it for the same file.
  ctx.units.forget_opened_files();
  ModelInterfaceTable& mio = model.mio;
  if (!install_model_input_files(mio, received.MODINFILE, received.TEMPLATEFILE)) {
    return RunnerSetupStep::kInputFiles;
  }
  int ifail = 0;
  const int npt = static_cast<int>(received_setup.parameter_names.size());
  MIO_INI_ALLOC(ctx, mio, ifail, npt);
  std::vector<int> widths;
  if (ifail == 0)
    MIO_INI_TEMPLATE(ctx, mio, ifail, npt, received_setup.parameter_names, widths);
  if (ifail != 0) return RunnerSetupStep::kTemplates;
  if (!install_model_output_files(mio, received.MODOUTFILE, received.INSTRUCTIONFILE,
                                  received.CATEGORY, received.marker_delimiter)) {
    return RunnerSetupStep::kOutputFiles;
  }
  if (!install_instructions(mio, received.instructions.text, received.instructions.line_start)) {
    return RunnerSetupStep::kInstructions;
  }
  mio.instructions.line_advance_count = received.instructions.line_advance_count;
  mio.fresh_input_files = true;

  ModelRunSetup& setup = model.setup;
  // The widths the dispatcher measured, not those just found, so that both
  // write the same texts.
  setup = received_setup;
  setup.progress_unit = 0;     // the runner writes its own progress lines
  setup.extraction_unit = 0;   // no listing; its messages go to the console
  setup.cleared_files = model_output_files_to_clear(ctx, mio);
  return RunnerSetupStep::kNone;
}

bool clear_runner_model_output(RunContext& ctx, const RunnerModel& model) {
  return clear_model_output(ctx, model.setup.cleared_files);
}

bool write_runner_model_input(RunContext& ctx, RunnerModel& model, std::vector<double>& values) {
  return MIO_ADA_WRITEMODELINPUT(ctx, model.mio, model.setup, values) == 0;
}

bool extract_runner_values(RunContext& ctx, RunnerModel& model, std::vector<double>& values,
                           std::string& instruction) {
  values.assign(model.setup.observation_names.size(), 0.0);
  return MIO_EXT(ctx, model.mio, model.setup, values, instruction) == 0;
}

}  // namespace kalvorin
