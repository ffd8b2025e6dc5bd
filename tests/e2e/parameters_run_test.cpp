// Whole runs of kalvorin on input files with the parameter blocks: the
// normal end with its report, and the stops of the parameter checks.
#include <gtest/gtest.h>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

const char* const kHeader =
    " Param. name     Group          Value       Lower bound    Upper bound   ";
const char* const kUnderline =
    " ------------ ------------  -------------  -------------  -------------  ";

// The model and observation blocks that stand around the parameter blocks,
// and the template and instruction files that they name.
const char* const kCommands =
    "BEGIN MODEL_COMMAND_LINES\n  COMMAND=true PURPOSE=forward COMMANDID=m\nEND "
    "MODEL_COMMAND_LINES\n";
const char* const kModelFiles =
    "BEGIN OBSERVATION_DATA\n  OBSNAME=obs1 OBSVALUE=1.5 STATISTIC=0.5 STATFLAG=SD\n"
    "END OBSERVATION_DATA\n"
    "BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in TEMPLATEFILE=m.tpl\nEND MODEL_INPUT_FILES\n"
    "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out INSTRUCTIONFILE=m.ins CATEGORY=obs\n"
    "END MODEL_OUTPUT_FILES\n";

void write_inputs(const std::string& main_input, const std::string& parameter = "a") {
  write_file("m.tpl", "vtf @\nvalue @" + parameter + "          @\n");
  write_file("m.ins", "vif @\nl1 !obs1!\n");
  write_file("main.in", main_input);
}

const std::string kEndReport =
    "\n Normal termination of KALVORIN\n\n"
    " Run end date and time (yyyy/mm/dd hh:mm:ss): ####/##/## ##:##:##\n"
    " Elapsed run time:  #.### Seconds\n\n";

TEST(ParametersRun, EndsNormallyWithBothTables) {
  TempDir dir;
  write_inputs(
      std::string("# parameters of a two-parameter model\n"
                  "BEGIN OPTIONS\n  VERBOSE=2\nEND OPTIONS\n"
                  "BEGIN CONTROL_DATA\n  OUTNAME=run1\nEND CONTROL_DATA\n") +
          kCommands +
          "BEGIN PARAMETER_GROUPS\n  GROUPNAME=hk ADJUSTABLE=yes LOWERBOUND=0.001\n"
          "END PARAMETER_GROUPS\n"
          "BEGIN PARAMETER_DATA TABLE\n  NROW=2 NCOL=3 COLUMNLABELS\n"
          "  PARAMNAME GROUPNAME STARTVALUE\n  hk_1 hk 12.5\n  rch DefaultPar 2.0E-4\n"
          "END PARAMETER_DATA\n"
          "BEGIN PARAMETER_VALUES\n  PARAMNAME=rch STARTVALUE=3.0e-4\nEND PARAMETER_VALUES\n" +
          kModelFiles,
      "hk_1");
  ProgramRun run = run_kalvorin("main.in");
  EXPECT_EQ(run.exit_status, 0);
  const std::string hk = " hk_1         hk              12.5000       0.100000E-02   0.179769+309";
  const std::string start =
      banner() +
      "\n Reading input from file: main.in\n\n VERBOSE=2 -- Warnings and notes "
      "will be written" +
      std::string(32, ' ') + "\n";
  EXPECT_EQ(run.output.substr(0, start.size()), start);
  const std::string tables =
      std::string("\n\n PARAMETER INFORMATION:\n") + kHeader + "Adj.?  Assigned?  LN    BSCAL\n" +
      kUnderline + "-----  ---------  --  ----------\n" + hk +
      "    T        T       0   0.223-307\n" +
      " rch          DefaultPar     0.300000E-03   0.179769+309   0.179769+309"
      "    F        T       0   0.223-307\n" +
      "\n\n INFORMATION FOR ADJUSTABLE PARAMETERS:\n" + kHeader + "Par. no.  LN    BSCAL\n" +
      kUnderline + "--------  --  ----------\n" + hk + "       1     0   0.223-307\n";
  EXPECT_NE(run.output.find(tables), std::string::npos) << run.output;
  ASSERT_GE(run.output.size(), kEndReport.size());
  EXPECT_EQ(run.output.substr(run.output.size() - kEndReport.size()), kEndReport);
  // The console has no empty line before the date.
  EXPECT_EQ(run.console,
            "\n Normal termination of KALVORIN\n" + kEndReport.substr(kEndReport.find(" Run end")));
}

TEST(ParametersRun, OptionsAfterAnotherBlockAreNotTheOptions) {
  TempDir dir;
  write_inputs(std::string("BEGIN CONTROL_DATA\n OUTNAME=x\nEND CONTROL_DATA\n"
                           "BEGIN OPTIONS\n VERBOSE=0\nEND OPTIONS\n") +
               kCommands + "BEGIN PARAMETER_DATA\n PARAMNAME=a STARTVALUE=1\nEND PARAMETER_DATA\n" +
               kModelFiles);
  ProgramRun run = run_kalvorin("main.in");
  EXPECT_EQ(run.exit_status, 0);
  // VERBOSE stays 3: the help line of level 3, the note of the search that
  // passes over the misplaced block, and the warning of level 1.
  const std::string expected_start =
      banner() +
      "\n Reading input from file: main.in\n\n No options were read\n\n"
      " VERBOSE=3 -- Warnings, notes, and selected input will be written" +
      std::string(15, ' ') + "\n NOTE: Input block named \"OPTIONS\" will be ignored.\n";
  EXPECT_EQ(run.output.substr(0, expected_start.size()), expected_start);
  EXPECT_NE(run.output.find("\n *** Warning: No parameters for which ADJUSTABLE=\"YES\"\n"),
            std::string::npos);
}

TEST(ParametersRun, StopsOnTheErrorsOfTheParameterBlocks) {
  struct Case {
    const char* name;
    const char* blocks;     // after OPTIONS and CONTROL_DATA
    const char* last_line;  // the last line of KALVORIN.out
  };
  const Case cases[] = {
      {"no PARAMETER_DATA", "", " PARAMETER_DATA block"},
      {"undefined group",
       "BEGIN PARAMETER_DATA\n PARAMNAME=a GROUPNAME=nogroup\nEND PARAMETER_DATA\n",
       "     1 Error(s) -- STOP EXECUTION (UTL_GROUPLIST)"},
      {"value without its parameter",
       "BEGIN PARAMETER_DATA\n PARAMNAME=a\nEND PARAMETER_DATA\n"
       "BEGIN PARAMETER_VALUES\n PARAMNAME=b STARTVALUE=1\nEND PARAMETER_VALUES\n",
       "     1 Error(s) -- STOP EXECUTION (UTL_MERGELIST)"},
      {"bad name", "BEGIN PARAMETER_DATA\n PARAMNAME=1a\nEND PARAMETER_DATA\n",
       " ERROR: Name \"1a\" does not comply with naming convention (UTL_CHECK_NAMES)"},
      {"bad value", "BEGIN PARAMETER_DATA\n PARAMNAME=a PERTURBRAT=fast\nEND PARAMETER_DATA\n",
       "      1 Error(s) encountered -- STOP EXECUTION (MAININIT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_inputs(std::string("BEGIN OPTIONS\n VERBOSE=0\nEND OPTIONS\n"
                             "BEGIN CONTROL_DATA\nEND CONTROL_DATA\n") +
                 kCommands + c.blocks);
    ProgramRun run = run_kalvorin("main.in");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.console, "");
    const std::string tail = std::string("\n") + c.last_line + "\n";
    ASSERT_GE(run.output.size(), tail.size());
    EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail) << run.output;
  }
}

}  // namespace
}  // namespace kalvorin::testing
