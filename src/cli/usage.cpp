// The usage text of kalvorin. The OPTIONS keywords it lists come from the
// keyword tables, where a new keyword gets its row.
#include "cli/usage.h"

#include <algorithm>
#include <vector>

#include "base/text_util.h"
#include "input/keyword_tables.h"

namespace kalvorin {
namespace {

// Names up to this long are aligned; a longer one keeps its two blanks.
constexpr std::size_t kAlignedName = 6;

// Fixed text: only the rows that program_usage() puts between this and kTail follow the keyword
// tables. The exit status 2 described here is kUsageExitStatus of command_line.h, so the two have
// to change together.
constexpr std::string_view kHead =
    "Usage: kalvorin [INPUT_FILE]\n"
    "       kalvorin --check INPUT_FILE\n"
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
    "--check      reads and checks the whole input as a run does (blocks, files,\n"
    "             templates, instructions, matrices, weights, commands) without\n"
    "             running the model: KALVORIN.out and the result files are left\n"
    "             as they are. Standard output gets the stop message a run would\n"
    "             give, or one summary line; exit status 0 or 1.\n"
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

// The newline in front sets a blank line after the last keyword row. The one at the end is dropped
// by handle_info_options, whose write_line adds its own.
constexpr std::string_view kTail =
    "\n"
    "While the model runs go on, a progress line on standard error shows the\n"
    "job, the runs finished and the time left, when standard error is a\n"
    "terminal.\n"
    "\n"
    "Unknown keywords and block names are named on standard error. Every\n"
    "keyword of every block: docs/keywords.md beside the program's sources.\n"
    "More in README.md there.\n";

}  // namespace

// Works in three passes over the keywords: it picks the rows to show, finds the width of the name
// column, then writes one line for each row between the fixed head and tail.
std::string program_usage() {
  // These point into the table that known_keywords() gives, which therefore has to outlive the
  // loops below.
  std::vector<const KnownKeyword*> extra;
  // An OPTIONS keyword whose help text is empty is left out of the list; the others keep the order
  // of the table.
  for (const KnownKeyword& keyword : known_keywords())
    if (keyword.block == "OPTIONS" && !keyword.help.empty()) extra.push_back(&keyword);
  std::size_t width = 0;
  // A name adds at most kAlignedName to the width, so that one long name does not push all the
  // others apart: lengths 4 and 9 give a width of 6, lengths 3 and 5 a width of 5.
  for (const KnownKeyword* keyword : extra)
    width = std::max(width, std::min(keyword->keyword.size(), kAlignedName));
  std::string text(kHead);
  for (const KnownKeyword* keyword : extra) {
    // The field is never shorter than the name, so no letter is cut: at width 6 a name of 4 gets 6
    // places and a name of 9 gets 9.
    text += "  " + fit(keyword->keyword, std::max(width, keyword->keyword.size())) + "  ";
    text.append(keyword->type).append(", default ").append(keyword->default_value);
    text.append(": ").append(keyword->help).append("\n");
  }
  return text.append(kTail);
}

}  // namespace kalvorin
