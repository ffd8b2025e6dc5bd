// Stops on broken main input files: the message the user reads, where it
// is written, and the exit status.
#include <gtest/gtest.h>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// The text KALVORIN.out holds when the input has no OPTIONS block. Cases that open with OPTIONS,
// or that stop before a first block is found, leave it out. The run of blanks at the end is part
// of the comparison.
const std::string kDefaultOptions =
    "\n No options were read\n\n"
    " VERBOSE=3 -- Warnings, notes, and selected input will be written               \n";

// One broken main.in and the two places its message can appear. The exit status is no field
// because every case must end with 1.
struct StopCase {
  const char* name;
  const char* input;
  // Compared whole, so text that comes before the message belongs here too. When the message goes
  // to the console, as for the invalid block format, this holds only what was written before the
  // stop.
  std::string output_after_header;  // KALVORIN.out after "Reading input from file"
  std::string console;
};

TEST(InputErrors, EachStopGivesItsMessageAndStatusOne) {
  const StopCase cases[] = {
      {"missing CONTROL_DATA", "BEGIN OPTIONS\nVERBOSE=2\nEND OPTIONS\n",
       "\n VERBOSE=2 -- Warnings and notes will be written" + std::string(32, ' ') +
           "\n\n *** ERROR (UTL_READBLOCK): End-of-file encountered while looking for\n"
           " CONTROL_DATA block\n",
       ""},
      {"invalid block format", "BEGIN CONTROL_DATA TABULAR\nEND CONTROL_DATA\n", kDefaultOptions,
       " ERROR: Invalid BLOCKFORMAT \"TABULAR\" found in CONTROL_DATA input block.\n"
       "   BLOCKFORMAT must be one of: \"KEYWORDS\", \"TABLE\", or \"FILES\".\n"},
      {"text before the first block", "garbage line\n",
       " Error (UTL_READBLOCK) -- Expected input block starting with BEGIN but found:\n"
       " garbage line\n",
       ""},
      {"missing END", "BEGIN CONTROL_DATA\n OUTNAME=abc\n",
       kDefaultOptions + " *** ERROR: Did not find \"END CONTROL_DATA\" -- (UTL_READLIST)\n"
                         " Error reading CONTROL_DATA block\n",
       ""},
      {"FILES block naming the main input file", "BEGIN CONTROL_DATA FILES\n main.in\nEND CONTROL_DATA\n",
       kDefaultOptions + "\n *** Error opening file \"main.in\" \n"
                         " File is already open -- STOP EXECUTION (UTL_READBLOCKFILES)\n",
       ""},
      {"TABLE with too few column labels",
       "BEGIN CONTROL_DATA TABLE\nNROW=2 NCOL=3 COLUMNLABELS\nA B\nEND CONTROL_DATA\n",
       kDefaultOptions + "\n *** ERROR: Expected   3 column names but only   2 were listed in \n"
                         " CONTROL_DATA block -- STOP EXECUTION (UTL_READBLOCKTABLE)\n",
       ""},
      {"unconvertible VERBOSE", "BEGIN OPTIONS\nVERBOSE=loud\nEND OPTIONS\n",
       "\n *** WARNING: For keyword \"VERBOSE\" the value \"loud\"\n"
       " can't be interpreted as an INTEGER -- (UTL_FILTER_I)\n"
       "\n *** ERROR: For keyword \"VERBOSE\" the value \"loud\"\n"
       " can't be interpreted as an INTEGER -- (UTL_FILTER_I)\n",
       ""},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case keeps a KALVORIN.out of an earlier case from being read as the
    // result of this one.
    TempDir dir;
    write_file("main.in", c.input);
    ProgramRun run = run_kalvorin("main.in");
    EXPECT_EQ(run.exit_status, 1);
    // Equality, not a search: an extra line before or after the message fails the case.
    EXPECT_EQ(run.output, banner() + "\n Reading input from file: main.in\n" + c.output_after_header);
    // An empty expected console means that the program must print nothing there.
    EXPECT_EQ(run.console, c.console);
  }
}

}  // namespace
}  // namespace kalvorin::testing
