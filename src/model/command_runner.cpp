// Running model commands and rounding parameter values.
#include "model/command_runner.h"

#include <string>

#include "base/run_settings.h"
#include "base/stop.h"
#include "input/number_format.h"
#include "input/number_writer.h"
#include "input/text_util.h"
#include "model/model_commands.h"
#include "model/template_writer.h"
#include "platform/env.h"
#include "platform/output.h"

namespace kalvorin {

void BAS_EXE_RUN(int icommand, int iunit, std::optional<int> irun, std::optional<int> nruns) {
  const std::vector<ModelCommand>& commands = model_commands();
  if (icommand < 1 || icommand > static_cast<int>(commands.size()))
    UTL_PROGRAMMER_ERROR("BAS_EXE_RUN");
  const std::string command = trim_right(commands[icommand - 1].command);
  const bool report = VERBOSE >= 4 && iunit != 0;
  const int target = iunit > 0 ? iunit : 0;
  if (report) {
    std::string line = " Running system command:  " + command;
    if (irun && nruns) {
      line += " (run " + edit_I(*irun, 5) + " of " + edit_I(*nruns, 5) + ")";
    } else if (irun) {
      line += " (run " + edit_I(*irun, 5) + ")";
    }
    write_line(target, "");
    write_line(target, line);
    write_line(target, "");
  }
  // The model's exit status says nothing we use: a failed run shows when its
  // output files are read. A command that cannot be started is the same.
  env().run_command(command);
  if (report) write_line(target, " Finished system command: " + command);
}

void BAS_ADA_PARVALUES(int nopoint, int npar, const std::vector<int>& nw, int double_protocol,
                       std::vector<double>& values, const std::vector<std::string>& names) {
  bool failed = false;
  std::string word;
  for (int i = 0; i < npar; ++i) {
    int ifail = 0;
    double tval = 0.0;
    UTL_WRTSIG(ifail, values[i], word, nw[i], double_protocol, tval, nopoint, 25);
    if (ifail == 0) {
      values[i] = tval;
    } else if (!failed) {
      // The number writer says nothing itself; name the parameter.
      failed = true;
      set_error_text(value_text_error(ifail, names[i]));
    }
  }
  if (failed) UTL_STOP();
}

}  // namespace kalvorin
