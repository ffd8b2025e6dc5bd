// Whole runs that end normally with blocks in each format: blocks read from
// the files a FILES block names, a TABLE whose rows come from data files,
// and an input file written in lower case.
#include <gtest/gtest.h>

#include <string>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// The observation and model-interface blocks every run needs, with the
// template and instruction files they name.
const char* const kModelBlocks =
    "BEGIN OBSERVATION_DATA\n  OBSNAME=obs1 OBSVALUE=1.5 STATISTIC=0.5 STATFLAG=SD\n"
    "END OBSERVATION_DATA\n"
    "BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in TEMPLATEFILE=m.tpl\nEND MODEL_INPUT_FILES\n"
    "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out INSTRUCTIONFILE=m.ins\nEND MODEL_OUTPUT_FILES\n";

void write_model_files() {
  write_file("m.tpl", "vtf @\nvalue @k1          @\n");
  write_file("m.ins", "vif @\nl1 !obs1!\n");
}

const std::string kCommandsHead =
    "\n\n ECHO MODEL COMMAND LINES:\n\n"
    " Command ID    Purpose       Command Line\n"
    " ------------  ------------  --------------------------------------------------\n";

TEST(BlocksRun, BlocksOfEachFormatReadThroughFilesBlocks) {
  TempDir dir;
  write_model_files();
  make_directory("command files");
  // The options in KEYWORDS format.
  write_file("opts.txt", "# options\nBEGIN OPTIONS KEYWORDS\n  VERBOSE = 2\nEND OPTIONS\n");
  // The commands in TABLE format, after a block that is passed over.
  write_file("command files/cmds.txt",
             "BEGIN OTHER\n  X=1\nEND OTHER\n"
             "BEGIN MODEL_COMMAND_LINES TABLE\n  NROW=2 NCOL=3\n"
             "  'model run' forward m1\n  deriv.sh derivatives m2\nEND MODEL_COMMAND_LINES\n");
  // The parameters through a FILES block naming two files, in turn one in
  // KEYWORDS format and one in TABLE format with rows from two data files:
  // the first skips its two header lines, the second gives rows until NROW
  // rows are read in all.
  write_file("pars.txt",
             "BEGIN PARAMETER_DATA FILES\n  pars2.txt\n  pars3.txt\nEND PARAMETER_DATA\n");
  write_file("pars2.txt",
             "BEGIN PARAMETER_DATA\n  PARAMNAME=k1 STARTVALUE=0.25 ADJUSTABLE=yes\n"
             "END PARAMETER_DATA\n");
  write_file("pars3.txt",
             "BEGIN PARAMETER_DATA TABLE\n"
             "  NROW=3 NCOL=3 COLUMNLABELS DATAFILES=2 GROUPNAME=rates\n"
             "  PARAMNAME STARTVALUE ADJUSTABLE\n"
             "  rows1.txt SKIP=2\n  rows2.txt\nEND PARAMETER_DATA\n");
  write_file("rows1.txt", "name value adjustable\n# units\nk2 3.0 no\n");
  write_file("rows2.txt", "k3 7 yes\nk4 1 no\nk5 2 no\n");
  write_file("main.in",
             std::string("begin options files\n  opts.txt\nend options\n"
                         "BEGIN CONTROL_DATA\n  OUTNAME=run1\nEND CONTROL_DATA\n"
                         "BEGIN MODEL_COMMAND_LINES FILES\n"
                         "  \"command files/cmds.txt\" other words\nEND MODEL_COMMAND_LINES\n"
                         "BEGIN PARAMETER_GROUPS\n  GROUPNAME=rates LOWERBOUND=0.5\n"
                         "END PARAMETER_GROUPS\n"
                         "BEGIN PARAMETER_DATA FILES\n  pars.txt\nEND PARAMETER_DATA\n") +
                 kModelBlocks);
  ProgramRun run = run_kalvorin("main.in");
  EXPECT_TRUE(reached_control_loop(run)) << run.output;
  const std::string start =
      banner() + "\n Reading input from file: main.in\n" +
      "\n VERBOSE=2 -- Warnings and notes will be written" + std::string(32, ' ') + "\n" +
      " NOTE: Input block named \"OTHER\" will be ignored.\n" + kCommandsHead +
      " m1            forward       model run\n"
      " m2            derivatives   deriv.sh\n";
  EXPECT_EQ(run.output.substr(0, start.size()), start);
  // Entries in file order; the group's lower bound reaches the rows of the
  // data files. Values as the G13.6 and G10.3 edits write them.
  const std::string k1_values = "   0.250000      " + kBig + "  " + kBig;
  auto rates_values = [](const std::string& value) {
    return "    " + value + "       0.500000      " + kBig;
  };
  const std::string tables =
      parameter_table_head() +
      parameter_row("k1", "DefaultPar", k1_values + "    T        T       0  " + kTiny) +
      parameter_row("k2", "rates", rates_values("3.00000") + "    F        T       0  " + kTiny) +
      parameter_row("k3", "rates", rates_values("7.00000") + "    T        T       0  " + kTiny) +
      parameter_row("k4", "rates", rates_values("1.00000") + "    F        T       0  " + kTiny) +
      adjustable_table_head() +
      parameter_row("k1", "DefaultPar", k1_values + "       1     0  " + kTiny) +
      parameter_row("k3", "rates", rates_values("7.00000") + "       3     0  " + kTiny);
  EXPECT_NE(run.output.find(tables), std::string::npos) << run.output;
}

// BEGIN, END, labels, format words and keyitems in lower case; a keyword
// given twice, where the last value decides after the warning for the first.
TEST(BlocksRun, LowerCaseInputFile) {
  TempDir dir;
  write_model_files();
  write_file("main.in",
             "begin options keywords\n  verbose=x verbose=1\nend options\n"
             "begin control_data\n  outname=run1\nend control_data\n"
             "begin model_command_lines files\n  cmds.txt\nend model_command_lines\n"
             "begin parameter_groups\n  groupname=g adjustable=yes\nend parameter_groups\n"
             "begin parameter_data table\n  nrow=1 ncol=4\n  k1 g 3 no\nend parameter_data\n"
             "begin observation_data\n  obsname=obs1 obsvalue=1.5 statistic=0.5 statflag=sd\n"
             "end observation_data\n"
             "begin model_input_files\n  modinfile=m.in templatefile=m.tpl\n"
             "end model_input_files\n"
             "begin model_output_files\n  modoutfile=m.out instructionfile=m.ins\n"
             "end model_output_files\n");
  write_file("cmds.txt", "begin model_command_lines\n  command=run\nend model_command_lines\n");
  ProgramRun run = run_kalvorin("main.in");
  EXPECT_TRUE(reached_control_loop(run)) << run.output;
  const std::string start = banner() + "\n Reading input from file: main.in\n" +
                            "\n *** WARNING: For keyword \"VERBOSE\" the value \"x\"\n"
                            " can't be interpreted as an INTEGER -- (UTL_FILTER_I)\n"
                            "\n VERBOSE=1 -- Warnings will be written" +
                            std::string(42, ' ') + "\n" + kCommandsHead +
                            "               FORWARD       run\n";
  EXPECT_EQ(run.output.substr(0, start.size()), start);
  // The group is found and its ADJUSTABLE is overridden by the row's own.
  const std::string table =
      parameter_table_head() +
      parameter_row("k1", "g",
                    "    3.00000      " + kBig + "  " + kBig + "    F        T       0  " + kTiny);
  EXPECT_NE(run.output.find(table), std::string::npos) << run.output;
}

}  // namespace
}  // namespace kalvorin::testing
