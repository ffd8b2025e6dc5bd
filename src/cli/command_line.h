// The options that answer at once instead of running: --help, --version,
// and the refusal of any other argument that begins with "--". They are
// handled before anything else, so that none of them creates or touches a
// file; a mistyped option therefore never replaces a user's output file.
#ifndef KALVORIN_CLI_COMMAND_LINE_H_
#define KALVORIN_CLI_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/run_context.h"

namespace kalvorin {

enum class InfoOption { kNone, kHelp, kVersion, kUnknown };

struct ArgumentCheck {
  InfoOption option = InfoOption::kNone;
  std::string argument;  // the argument that decided; empty for kNone
};

// The first argument after the program name that begins with "--" decides.
// A file whose name begins so is named as ./--name.
ArgumentCheck check_arguments(int argc, const char* const* argv);

// Exit status of an unknown option.
inline constexpr int kUsageExitStatus = 2;

// For the mains: --help writes USAGE to the console's standard output and
// gives 0; --version writes the version line and gives 0; an unknown option
// writes one line to standard error and gives kUsageExitStatus. Gives
// nothing when the program is to run.
std::optional<int> handle_info_options(RunContext& ctx, int argc, const char* const* argv,
                                       std::string_view usage);

}  // namespace kalvorin

#endif  // KALVORIN_CLI_COMMAND_LINE_H_
