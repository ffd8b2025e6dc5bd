// Whole runs of kalvorin on instruction files: the forms that are accepted
// and every stop of their two initialisation passes.
#include <gtest/gtest.h>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// Replaces the default block of Problem, which declares o1 only, because the instructions below
// also name o2.
const std::string kTwoObservations =
    "BEGIN OBSERVATION_DATA\n  OBSNAME=o1 OBSVALUE=1.5 STATISTIC=0.5 STATFLAG=SD\n"
    "  OBSNAME=o2 OBSVALUE=2.5 STATISTIC=0.5 STATFLAG=SD\nEND OBSERVATION_DATA\n";

// Each case must get through both initialisation passes and the model run. Only the normal end is
// checked here, not the values that were extracted.
TEST(InstructionFilesRun, AcceptedFormsEndTheRunNormally) {
  struct Case {
    const char* name;
    std::string instructions;
    // Problem::write puts this text into m.out and m.model, and the default model command copies
    // m.model over m.out, so the instructions meet the same text after a run.
    std::string model_output;  // what the instructions read from
  };
  // The counts after STANDARDFILE are lines to skip, column to read and number of names. With "2,
  // 3, 2" the lines "title" and "names" are passed over and the third column of the next two lines
  // gives 1.5 for o1 and 2.5 for o2. With "0 1 2" reading starts at the first line and takes
  // column 1.
  const Case cases[] = {
      {"header in capitals with a tab before the delimiter", "VIF\t@\n@head@ !o1! !o2!\n",
       "head 1.5 2.5\n"},
      {"delimiter directly after the header letters", "vif$\n$head$ !o1!\n& !o2!\n",
       "head 1.5 2.5\n"},
      {"STANDARDFILE with commas between the counts", "vif @\nstandardfile 2, 3, 2\no1\no2\n",
       "title\nnames\n1 o1 1.5\n2 o2 2.5\n"},
      {"STANDARDFILE without a skip count line", "vif @\nSTANDARDFILE 0 1 2\no1 x\no2\n",
       "1.5\n2.5\n"},
      {"a line of tabs only becomes no instruction", "vif @\n\t\t\nl1 !o1! !o2!\n", "1.5 2.5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Problem p;
    p.observations = kTwoObservations;
    p.instruction_text = c.instructions;
    p.model_output_text = c.model_output;
    ProgramRun run = run_problem(p);
    EXPECT_EQ(run.exit_status, 0) << run.output << run.console;
    // The closing line is looked for on the console, so a failure prints the console text.
    EXPECT_NE(run.console.find("\n Normal termination of KALVORIN\n"), std::string::npos)
        << run.console;
  }
}

// Each case gives the end of KALVORIN.out and the exact console text. Most messages go to the
// console, which leaves the echo of the file names as the last lines of KALVORIN.out; a count that
// is not an integer is reported in KALVORIN.out instead.
TEST(InstructionFilesRun, StopsOfTheInstructionFiles) {
  struct Case {
    const char* name;
    std::string output_files;  // empty: the default block, one instruction file m.ins
    std::string instructions;
    // Needed where the echo names other files than the default block does, or where the message
    // itself ends KALVORIN.out.
    std::string output_tail;  // empty: the echo of the default block
    std::string console;
  };
  const std::string header_message =
      " Header of \"vif\" expected on first line of instruction file m.ins.\n";
  const std::string blank_line_message =
      " ERROR: Blank line encountered in instruction file \"m.ins\"\n";
  // Shared by too many names (3 for an NREAD of 2), too few (1 for 2) and a negative NREAD, which
  // no number of names can equal.
  const std::string nread_message =
      " Error: Number of names read does not equal NREAD for file \"m.ins\"\n";
  // Expected for a column of 0 and also for a STANDARDFILE line without counts, which must stop on
  // the column and not on the number of names.
  const std::string readcolumn_message = " Error: READCOLUMN for STANDARDFILE < 1\n";
  const Case cases[] = {
      {"header of another file kind", "", "vtf @\nl1 !o1!\n", "", header_message},
      {"header without a delimiter", "", "vif\nl1 !o1!\n", "", header_message},
      {"header with blanks after the letters only", "", "vif    \nl1 !o1!\n", "", header_message},
      {"empty instruction file", "", "", "", header_message},
      {"a blank line between instructions", "", "vif @\nl1 !o1!\n   \nl1 !o2!\n", "",
       blank_line_message},
      {"an empty last line", "", "vif @\r\nl1 !o1!\r\n\r\n", "", blank_line_message},
      {"instruction file that does not exist",
       "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out INSTRUCTIONFILE='no such.ins'\n"
       "END MODEL_OUTPUT_FILES\n",
       "", " Model-output file: m.out   Instruction file: no such.ins   Category: 0     \n",
       " Cannot open instruction file \"no such.ins\".\n"},
      // Reading the start of a process's own memory fails after the open.
      {"instruction file that cannot be read",
       "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out INSTRUCTIONFILE=/proc/self/mem\n"
       "END MODEL_OUTPUT_FILES\n",
       "", " Model-output file: m.out   Instruction file: /proc/self/mem   Category: 0     \n",
       " Unable to read instruction file /proc/self/mem.\n"},
      {"no instruction file named",
       "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out\nEND MODEL_OUTPUT_FILES\n", "",
       " Model-output file: m.out   Instruction file:    Category: 0     \n",
       " Error in subroutine MIO_INI_INSTRUCT1: names have not been installed for all\n"
       "   instruction files.\n"},
      {"a blank model output file name",
       "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=' ' INSTRUCTIONFILE=m.ins\n"
       "END MODEL_OUTPUT_FILES\n",
       "vif @\n", " Model-output file:    Instruction file: m.ins   Category: 0     \n",
       " Error in subroutine MIO_INI_INSTRUCT1: names have not been installed for all\n"
       "   model output files.\n"},
      {"STANDARDFILE with more names than NREAD", "", "vif @\nstandardfile 2 3 2\no1\no2\no3\n", "",
       nread_message},
      {"STANDARDFILE with fewer names than NREAD", "", "vif @\nstandardfile 2 3 2\no1\n", "",
       nread_message},
      {"STANDARDFILE with a negative NREAD", "", "vif @\nSTANDARDFILE 1 2 -1\n", "", nread_message},
      {"STANDARDFILE with READCOLUMN 0", "", "vif @\nstandardfile 2 0 1\no1\n", "",
       readcolumn_message},
      {"STANDARDFILE without counts", "", "vif @\nStandardFile\n", "", readcolumn_message},
      {"STANDARDFILE with a blank name line", "", "vif @\nSTANDARDFILE 1 2 1\n\n", "",
       blank_line_message},
      {"STANDARDFILE count that is not an integer", "", "vif @\nstandardfile 2 x 1\no1\n",
       default_output_files_echo() +
           "\n KEYBOARD INPUT: ERROR CONVERTING \"x\" TO AN INTEGER IN LINE:\n"
           " standardfile 2 x 1\n",
       ""},
      // Every header is checked before any category.
      {"a bad header of the second file is found before a bad category of the first",
       "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out INSTRUCTIONFILE=m.ins CATEGORY=pred\n"
       "  MODOUTFILE=n.out INSTRUCTIONFILE=n.ins\nEND MODEL_OUTPUT_FILES\n",
       "vif @\nl1 !o1!\n",
       " Model-output file: n.out   Instruction file: n.ins   Category: 0     \n",
       " Header of \"vif\" expected on first line of instruction file n.ins.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Problem p;
    p.observations = kTwoObservations;
    // The echo follows the block, so a case that sets this field must give its own output_tail as
    // well.
    if (!c.output_files.empty()) p.model_output_files = c.output_files;
    p.instruction_text = c.instructions;
    // A header without a delimiter, written for every case but named only by the last one, whose
    // first file has a valid header and a bad category. The message about n.ins shows which check
    // came first.
    p.other_files = {{"n.ins", "vif\n"}};
    // The empty tail has to be replaced before the comparison: ends_with is true for an empty
    // string, so the check of KALVORIN.out would otherwise pass whatever the file held.
    expect_stop(run_problem(p), c.output_tail.empty() ? default_output_files_echo() : c.output_tail,
                c.console);
  }
}

}  // namespace
}  // namespace kalvorin::testing
