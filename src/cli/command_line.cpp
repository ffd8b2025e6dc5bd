// --help, --version and unknown options.
#include "cli/command_line.h"

#include "cli/version.h"

namespace kalvorin {
namespace {

// The command as the user typed it, without its directory.
std::string command_name(int argc, const char* const* argv) {
  // A program can be started with no arguments at all, not even its own name; the messages then
  // use this fixed one.
  if (argc < 1 || argv[0] == nullptr) return "kalvorin";
  std::string_view path = argv[0];
  std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

ArgumentCheck check_arguments(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // substr clips at the end of a short string, so an empty argument or a lone "-" is passed over
    // without an exception.
    if (argument.substr(0, 2) != "--") continue;
    InfoOption option = argument == "--help"      ? InfoOption::kHelp
                        : argument == "--version" ? InfoOption::kVersion
                                                  : InfoOption::kUnknown;
    return {option, std::string(argument)};
  }
  return {};
}

std::optional<int> handle_info_options(RunContext& ctx, int argc, const char* const* argv,
                                       std::string_view usage) {
  ArgumentCheck check = check_arguments(argc, argv);
  switch (check.option) {
    case InfoOption::kNone:
      return std::nullopt;
    case InfoOption::kHelp:
      // write_line ends the line itself, so one newline at the end of USAGE is dropped to keep the
      // output equal to the text. Only the local view shrinks; the caller's text stays as it was.
      if (!usage.empty() && usage.back() == '\n') usage.remove_suffix(1);
      ctx.console.write_line(usage);
      break;
    case InfoOption::kVersion:
      ctx.console.write_line(version_line());
      break;
    case InfoOption::kUnknown: {
      std::string command = command_name(argc, argv);
      ctx.console.write_error_line(command + ": unknown option \"" + check.argument + "\" (see " +
                                   command + " --help; name a file that begins with -- as ./" +
                                   check.argument + ")");
      return kUsageExitStatus;
    }
  }
  // Help and version both come here; an unknown option has already returned its own status.
  ctx.console.flush();
  return 0;
}

}  // namespace kalvorin
