// The runner's set-up of the model interface and its one model run.
#include "parallel/runner_model.h"

#include "model/extraction.h"
#include "model/model_interface.h"
#include "model/template_writer.h"
#include "platform/units.h"

namespace kalvorin {

ModelDescription describe_model(const std::vector<std::string>& apar, const std::vector<int>& nw,
                                const std::vector<std::string>& observation_names, int nopoint,
                                int double_flag, const std::vector<bool>& read_flags) {
  const ModelInterfaceTable& mio = model_interface();
  ModelDescription d;
  d.MODINFILE = mio.MODINFILE;
  d.TEMPLATEFILE = mio.TEMPLATEFILE;
  d.parameter_names = apar;
  d.NW = nw;
  d.CATEGORY = mio.CATEGORY;
  d.observation_names = observation_names;
  d.MODOUTFILE = mio.MODOUTFILE;
  d.INSTRUCTIONFILE = mio.INSTRUCTIONFILE;
  d.marker_delimiter = mio.marker_delimiter;
  d.read_flags = read_flags;
  d.instruction_text = mio.instructions.text;
  d.line_start = mio.instructions.line_start;
  d.NOPOINT = nopoint;
  d.DOUBLEFLAG = double_flag;
  d.NLINEADV = mio.instructions.line_advance_count;
  return d;
}

bool allocate_runner_values(int npt) {
  int ifail = 0;
  MIO_INI_ALLOC(ifail, npt);
  return ifail == 0;
}

RunnerSetupStep install_model_description(const ModelDescription& d) {
  reset_model_interface();
  // The only files a runner has opened are signal files, since deleted; a
  // model input file may now hold one of their file numbers, and the check
  // against files opened before would take it for the same file.
  forget_opened_files();
  ModelInterfaceTable& mio = model_interface();
  if (d.TEMPLATEFILE.size() != d.MODINFILE.size()) return RunnerSetupStep::kInputFiles;
  mio.MODINFILE = d.MODINFILE;
  mio.TEMPLATEFILE = d.TEMPLATEFILE;
  mio.parameter_delimiter.assign(d.MODINFILE.size(), ' ');
  mio.template_space_parameters.assign(d.MODINFILE.size(), {});

  int ifail = 0;
  const int npt = static_cast<int>(d.parameter_names.size());
  MIO_INI_ALLOC(ifail, npt);
  std::vector<int> widths;
  if (ifail == 0) MIO_INI_TEMPLATE(ifail, npt, d.parameter_names, widths);
  if (ifail != 0) return RunnerSetupStep::kTemplates;

  const std::size_t nmodout = d.MODOUTFILE.size();
  if (d.INSTRUCTIONFILE.size() != nmodout || d.CATEGORY.size() != nmodout ||
      d.marker_delimiter.size() != nmodout) {
    return RunnerSetupStep::kOutputFiles;
  }
  mio.MODOUTFILE = d.MODOUTFILE;
  mio.INSTRUCTIONFILE = d.INSTRUCTIONFILE;
  mio.CATEGORY = d.CATEGORY;
  mio.marker_delimiter = d.marker_delimiter;

  for (int start : d.line_start) {
    if (start < 1 || start > static_cast<int>(d.instruction_text.size()) + 1) {
      return RunnerSetupStep::kInstructions;
    }
  }
  InstructionSet& set = mio.instructions;
  set.text = d.instruction_text;
  set.line_start = d.line_start;
  set.total_characters = static_cast<long>(d.instruction_text.size());
  set.line_count = static_cast<int>(d.line_start.size());
  set.line_advance_count = d.NLINEADV;
  set.ndep = static_cast<int>(d.observation_names.size());
  set.allocated = true;
  return RunnerSetupStep::kNone;
}

bool write_runner_model_input(const ModelDescription& d, std::vector<double>& values) {
  int ifail = 0;
  MIO_ADA_WRITEMODELINPUT(ifail, static_cast<int>(d.parameter_names.size()), d.parameter_names,
                          d.NOPOINT, d.NW, d.DOUBLEFLAG, values);
  return ifail == 0;
}

bool extract_runner_values(const ModelDescription& d, std::vector<double>& values,
                           std::string& instruction) {
  int ifail = 0;
  const int ndep = static_cast<int>(d.observation_names.size());
  values.assign(static_cast<std::size_t>(ndep), 0.0);
  MIO_EXT(ifail, 0, static_cast<int>(d.read_flags.size()), ndep, d.observation_names, d.read_flags,
          values, instruction);
  return ifail == 0;
}

}  // namespace kalvorin
