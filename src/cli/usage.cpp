// The usage text of kalvorin. The OPTIONS keywords it lists are kept in the
// one table below: a new keyword gets a row there.
#include "cli/usage.h"

#include <algorithm>

#include "input/text_util.h"

namespace kalvorin {
namespace {

constexpr OptionKeyword kExtraOptionKeywords[] = {
    {"REPORT", "logical", "YES", "sensitivity report files beside the _su file"},
    {"RESUME", "logical", "NO", "resume from the run journal"},
};

constexpr std::string_view kHead =
    "Usage: kalvorin [INPUT_FILE]\n"
    "       kalvorin --help | --version\n"
    "\n"
    "KALVORIN computes the sensitivities of a process model's simulated values\n"
    "to its adjustable parameters. It writes parameter values into the model's\n"
    "input files through template files, runs the model commands, reads the\n"
    "simulated values back through instruction files, and reports residuals,\n"
    "fit statistics and the unscaled sensitivities.\n"
    "\n"
    "INPUT_FILE   the main input file. Without it the program asks for the name\n"
    "             on the console. Name a file that begins with -- as ./--name.\n"
    "\n"
    "Results      KALVORIN.out in the working directory (replaced by every run),\n"
    "             and the unscaled sensitivities in OUTNAME._su, with OUTNAME\n"
    "             from the CONTROL_DATA block.\n"
    "\n"
    "Exit status  0 after normal termination, 1 after a stop on an error (the\n"
    "             reason is in KALVORIN.out and on the console), when KALVORIN.out\n"
    "             cannot be written, or when another job holds KALVORIN.lock in\n"
    "             the working directory; 2 after an unknown option, which leaves\n"
    "             every file as it was. Warnings go to standard error.\n"
    "\n"
    "OPTIONS keywords beyond VERBOSE and DERIVATIVES_INTERFACE:\n";

constexpr std::string_view kTail =
    "\n"
    "While the model runs go on, a progress line on standard error shows the\n"
    "job, the runs finished and the time left, when standard error is a\n"
    "terminal.\n"
    "\n"
    "More in README.md beside the program's sources.\n";

}  // namespace

std::string program_usage() {
  std::size_t width = 0;
  for (const OptionKeyword& keyword : kExtraOptionKeywords)
    width = std::max(width, keyword.name.size());
  std::string text(kHead);
  for (const OptionKeyword& keyword : kExtraOptionKeywords) {
    text += "  " + fit(keyword.name, width) + "  ";
    text.append(keyword.type).append(", default ").append(keyword.default_value);
    text.append(": ").append(keyword.meaning).append("\n");
  }
  return text.append(kTail);
}

}  // namespace kalvorin
