// kalvorin-import-pst: converts a PEST control file into a KALVORIN problem.
// Exit status 0 after the conversion, 1 when it is refused, 2 for a wrong
// command line.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/run_context.h"
#include "cli/command_line.h"
#include "importer/import_pst.h"
#include "importer/pst_problem.h"
#include "platform/env.h"
#include "platform/process.h"

namespace {

// Drives one import from the command line. The arguments are split into the --force flag and the
// rest, the information options are answered first, and the file names then fill an ImportRequest
// for import_control_file. Warnings, written files and the command to run next are reported after
// that call returns, so a refused import prints its error without them. Both handlers set status 1
// and fall through to the common closing steps.
const char* const kImportUsage =
    "Usage: kalvorin-import-pst [--force] CASE.pst [NAME]\n"
    "\n"
    "Converts the PEST control file CASE.pst, with its template files, instruction\n"
    "files and covariance matrix files, into a KALVORIN problem. In the control\n"
    "file's folder it writes the main input file NAME.in (NAME is the control\n"
    "file's name without \".pst\" when none is given) and, beside each template,\n"
    "instruction and covariance matrix file, a converted copy NAME.FILE. The user's\n"
    "own files are never changed. Then \"kalvorin NAME.in\", run in that folder,\n"
    "computes the sensitivities.\n"
    "\n"
    "What does not keep its meaning is named on standard error, with the control\n"
    "file's line; what cannot be converted exactly is refused.\n"
    "\n"
    "Exit status: 0 after the conversion, 1 when the control file cannot be read or\n"
    "converted or a converted file exists, 2 for a wrong command line.\n"
    "\n"
    "Options: --force (replace converted files that exist), --help (this text),\n"
    "--version.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace kalvorin;
  SystemEnv system;
  RunContext ctx(system);
  ctx.diagnostic_tag = "kalvorin-import-pst";
  importer::ImportRequest request;
  // The arguments in UTF-8 (on Windows too), the output as on POSIX.
  const std::vector<std::string> arguments = os::process_arguments(argc, argv);
  os::prepare_standard_streams();
  // Holds pointers into the strings of arguments, which must stay unchanged until
  // handle_info_options has read them. The program name stays at index 0 here and is left out of
  // files.
  std::vector<const char*> rest;
  std::vector<std::string> files;
  for (int i = 0; i < static_cast<int>(arguments.size()); ++i) {
    const std::string& argument = arguments[i];
    // The flag is taken out wherever it stands: "CASE.pst --force NAME" leaves three entries in
    // rest, program name included, and two in files.
    if (i > 0 && argument == "--force") {
      request.force = true;
      continue;
    }
    rest.push_back(argument.c_str());
    if (i > 0) files.push_back(argument);
  }
  if (std::optional<int> status =
          handle_info_options(ctx, static_cast<int>(rest.size()), rest.data(), kImportUsage)) {
    return *status;
  }
  // Counted after the information options: "--help" alone also lands in files and would pass here
  // as a control file name.
  if (files.empty() || files.size() > 2) {
    write_error_line(ctx, "usage: kalvorin-import-pst [--force] CASE.pst [NAME] (see --help)");
    return kUsageExitStatus;
  }
  request.control_file = files[0];
  if (files.size() == 2) request.name = files[1];
  int status = 0;
  try {
    importer::ImportResult result = importer::import_control_file(ctx, request);
    for (const std::string& warning : result.warnings) write_warning(ctx, warning);
    for (const std::string& file : result.written) ctx.console.write_line("Wrote " + file);
    ctx.console.write_line("Run the problem in the control file's folder with: kalvorin " +
                           result.main_input);
  } catch (const importer::ImportFailure& failure) {
    write_error_line(ctx, failure.what());
    status = 1;
  } catch (const std::exception& failure) {
    write_error_line(ctx, std::string("unexpected failure: ") + failure.what());
    status = 1;
  }
  // Reached after success and after either handler, so open units are closed and the console is
  // flushed before the status goes back.
  ctx.units.close_all();
  ctx.console.flush();
  return status;
}
