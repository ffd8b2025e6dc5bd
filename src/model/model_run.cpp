// One model run, running model commands and rounding parameter values.
#include "model/model_run.h"

#include <algorithm>
#include <string>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "model/extraction.h"
#include "model/template_writer.h"
#include "platform/env.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {

// Takes parameter values through a fixed order of steps: old output files are deleted, the input
// files are written, the command runs, and the outputs are read. Deletion and the command are both
// skipped when the command is empty, so output files already there are then read as they stand. A
// failed deletion, write or extraction comes back as a stage, while the command's own status is
// only recorded. BAS_EXE_RUN shares run_model_command with this path, and BAS_ADA_PARVALUES rounds
// through the writer's write_value_texts without producing a file.
ModelRunResult make_model_run(RunContext& ctx, ModelInterfaceTable& mio, const ModelRunSetup& setup,
                              const ModelRunRequest& request) {
  ModelRunResult result;
  result.values = request.values;
  if (!request.command.empty()) {
    std::vector<std::string> cleared = setup.cleared_files;
    if (!request.derivatives_file.empty()) cleared.push_back(request.derivatives_file);
    if (!clear_model_output(ctx, cleared)) {
      result.stage = ModelRunStage::kInputFailed;
      return result;
    }
  }
  // Rounds result.values in place to what the written texts read back as: 1/3 cannot return
  // exactly from a field 8 wide. If the third value fails, the first two are already rounded.
  if (MIO_ADA_WRITEMODELINPUT(ctx, mio, setup, result.values) != 0) {
    result.stage = ModelRunStage::kInputFailed;
    return result;
  }
  if (!request.command.empty()) {
    std::optional<int> run, count;
    if (request.run > 0) run = request.run;
    if (request.run_count > 0) count = request.run_count;
    result.command_status = run_model_command(ctx, request.command, setup.progress_unit, run, count,
                                              request.while_running);
  }
  const int ndep = static_cast<int>(setup.observation_names.size());
  // Holds one zero per observation before extraction; after an earlier failure it stays empty.
  result.simulated.assign(static_cast<std::size_t>(ndep), 0.0);
  if (MIO_EXT(ctx, mio, setup, result.simulated, result.instruction) != 0) {
    result.stage = ModelRunStage::kExtractionFailed;
  }
  return result;
}

// The answer depends on what has been opened so far, so call this once the templates and
// instruction files have been read.
std::vector<std::string> model_output_files_to_clear(RunContext& ctx,
                                                     const ModelInterfaceTable& mio) {
  std::vector<std::string> files;
  for (const std::string& file : mio.MODOUTFILE) {
    const std::string name = trim_right(file);
    if (ctx.units.file_opened_before(name) == nullptr) files.push_back(name);
  }
  return files;
}

bool clear_model_output(RunContext& ctx, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    // A missing file gives 0, as a deleted one does. The first real error ends the loop, with the
    // files before it already gone.
    if (const int error = ctx.env().file_remove_if_present(file)) {
      set_error_text(ctx, "Cannot delete file " + shown_file_name(file) +
                              " before the model run, which must write it again: " +
                              system_error_text(error) + ".");
      return false;
    }
  }
  return true;
}

CommandStatus run_model_command(RunContext& ctx, const std::string& command, int iunit,
                                std::optional<int> irun, std::optional<int> nruns,
                                const std::function<void()>& while_running) {
  const bool report = ctx.VERBOSE >= 4 && iunit != 0;
  // Any negative unit becomes 0 here, so -1 writes to the console; an iunit of 0 never gets that
  // far because report is then false.
  const int target = iunit > 0 ? iunit : 0;
  if (report) {
    std::string line = " Running system command:  " + command;
    if (irun && nruns) {
      line += " (run " + edit_I(*irun, 5) + " of " + edit_I(*nruns, 5) + ")";
    } else if (irun) {
      line += " (run " + edit_I(*irun, 5) + ")";
    }
    write_line(ctx, target, "");
    write_line(ctx, target, line);
    write_line(ctx, target, "");
  }
  // The run goes on whatever the status: a failed run shows when its output
  // files are read, and the caller warns of the status.
  const CommandStatus status = ctx.env().run_command(command, while_running);
  if (report) write_line(ctx, target, " Finished system command: " + command);
  return status;
}

void BAS_EXE_RUN(RunContext& ctx, const ModelCommands& commands, int icommand, int iunit,
                 std::optional<int> irun, std::optional<int> nruns) {
  const std::vector<ModelCommand>& lines = commands.lines;
  // With two commands, 1 and 2 reach lines[0] and lines[1], while 0 and 3 are errors.
  if (icommand < 1 || icommand > static_cast<int>(lines.size()))
    UTL_PROGRAMMER_ERROR(ctx, "BAS_EXE_RUN");
  run_model_command(ctx, trim_right(lines[icommand - 1].command), iunit, irun, nruns);
}

void BAS_ADA_PARVALUES(RunContext& ctx, int nopoint, int npar, const std::vector<int>& nw,
                       int double_protocol, std::vector<double>& values,
                       const std::vector<std::string>& names) {
  // write_value_texts converts every element it is given, so only the first npar are copied; later
  // entries of values keep their contents.
  std::vector<double> rounded(values.begin(), values.begin() + npar);
  std::vector<std::string> texts;
  if (!write_value_texts(ctx, {nopoint, double_protocol, 25}, nw, names, rounded, texts)) {
    // Kept in the output file as well as shown on the console.
    if (ctx.units.is_open(IOUT)) UTL_PRINT_ERROR_TEXT(ctx, IOUT, {}, "YES");
    UTL_STOP(ctx);
  }
  std::copy(rounded.begin(), rounded.end(), values.begin());
}

}  // namespace kalvorin
