// Whole runs of kalvorin on input files with the parameter blocks: the
// normal end with its report, and the stops of the parameter checks.
#include <gtest/gtest.h>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// The model and observation blocks that stand around the parameter blocks,
// and the template and instruction files that they name.
const char* const kCommands =
    "BEGIN MODEL_COMMAND_LINES\n  COMMAND=true PURPOSE=forward COMMANDID=m\nEND "
    "MODEL_COMMAND_LINES\n";
// A model for the runs that reach the control loop: it writes m.out.
const char* const kWorkingModel =
    "BEGIN MODEL_COMMAND_LINES\n  COMMAND='echo 1.5 > m.out'\nEND MODEL_COMMAND_LINES\n";
// OBSVALUE is 1.5, the same number that kWorkingModel writes to m.out. Only the two runs that
// reach the control loop append these blocks; the runs that stop on a parameter error end before
// they are needed.
const char* const kModelFiles =
    "BEGIN OBSERVATION_DATA\n  OBSNAME=obs1 OBSVALUE=1.5 STATISTIC=0.5 STATFLAG=SD\n"
    "END OBSERVATION_DATA\n"
    "BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in TEMPLATEFILE=m.tpl\nEND MODEL_INPUT_FILES\n"
    "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out INSTRUCTIONFILE=m.ins CATEGORY=obs\n"
    "END MODEL_OUTPUT_FILES\n";

// The file names are relative, so a test makes its TempDir before it calls this. PARAMETER has to
// be a name that the PARAMETER_DATA block of MAIN_INPUT declares whenever the run gets as far as
// the template.
void write_inputs(const std::string& main_input, const std::string& parameter = "a") {
  write_file("m.tpl", "vtf @\nvalue @" + parameter + "          @\n");
  // The name between the exclamation marks has to be the OBSNAME of kModelFiles.
  write_file("m.ins", "vif @\nl1 !obs1!\n");
  write_file("main.in", main_input);
}

// The # signs stand where the digits change from run to run, so this text can only equal output
// whose clock lines were masked in the same way.
const std::string kEndReport =
    "\n Normal termination of KALVORIN\n\n"
    " Run end date and time (yyyy/mm/dd hh:mm:ss): ####/##/## ##:##:##\n"
    " Elapsed run time:  #.### Seconds\n\n";

// Follows values from three sources into the tables: hk_1 takes ADJUSTABLE and LOWERBOUND from its
// group hk, 12.5 from its own row, and rch gets its start value replaced by PARAMETER_VALUES.
TEST(ParametersRun, EndsNormallyWithBothTables) {
  TempDir dir;
  // The last argument puts hk_1 into the template, because this input declares no parameter with
  // the default name "a".
  write_inputs(
      std::string("# parameters of a two-parameter model\n"
                  "BEGIN OPTIONS\n  VERBOSE=2\nEND OPTIONS\n"
                  "BEGIN CONTROL_DATA\n  OUTNAME=run1\nEND CONTROL_DATA\n") +
          kWorkingModel +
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
  // The part of the hk_1 row that both tables share. 0.100000E-02 is the group's LOWERBOUND=0.001,
  // and 0.179769+309 is how a value that the input does not give is printed; its three-digit
  // exponent leaves no room for the E.
  const std::string hk = " hk_1         hk              12.5000       0.100000E-02   0.179769+309";
  // The VERBOSE line is padded with blanks to 80 characters: 48 of text and 32 blanks here, 65 and
  // 15 for the level 3 line in the next test.
  const std::string start =
      banner() +
      "\n Reading input from file: main.in\n\n VERBOSE=2 -- Warnings and notes "
      "will be written" +
      std::string(32, ' ') + "\n";
  EXPECT_EQ(run.output.substr(0, start.size()), start);
  // Both tables are one string, so the search also proves that nothing stands between them. The
  // rch row shows 0.300000E-03, not the 2.0E-4 of its PARAMETER_DATA row, and it is absent from
  // the second table because rch is not adjustable.
  const std::string tables =
      std::string("\n\n PARAMETER INFORMATION:\n") + kParameterHeader +
      "Adj.?  Assigned?  LN    BSCAL\n" + kParameterUnderline +
      "-----  ---------  --  ----------\n" + hk + "    T        T       0   0.223-307\n" +
      " rch          DefaultPar     0.300000E-03   0.179769+309   0.179769+309"
      "    F        T       0   0.223-307\n" +
      "\n\n INFORMATION FOR ADJUSTABLE PARAMETERS:\n" + kParameterHeader +
      "Par. no.  LN    BSCAL\n" + kParameterUnderline + "--------  --  ----------\n" + hk +
      "       1     0   0.223-307\n";
  EXPECT_NE(run.output.find(tables), std::string::npos) << run.output;
  // Has to end the test on failure: with shorter output the unsigned subtraction below would wrap
  // to a huge position and substr would throw.
  ASSERT_GE(run.output.size(), kEndReport.size());
  EXPECT_EQ(run.output.substr(run.output.size() - kEndReport.size()), kEndReport);
  // The console has no empty line before the date.
  EXPECT_TRUE(ends_with(run.console, "\n Job of current iteration of Control Loop is: STOP\n"
                                     "\n Normal termination of KALVORIN\n" +
                                         kEndReport.substr(kEndReport.find(" Run end"))))
      << run.console;
}

TEST(ParametersRun, OptionsAfterAnotherBlockAreNotTheOptions) {
  TempDir dir;
  // Parameter a sets no ADJUSTABLE and has no group that does, which is what brings up the warning
  // checked at the end.
  write_inputs(std::string("BEGIN CONTROL_DATA\n OUTNAME=x\nEND CONTROL_DATA\n"
                           "BEGIN OPTIONS\n VERBOSE=0\nEND OPTIONS\n") +
               kWorkingModel +
               "BEGIN PARAMETER_DATA\n PARAMNAME=a STARTVALUE=1\nEND PARAMETER_DATA\n" +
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
  // Comparing from the first character also fixes the order: "No options were read" comes before
  // the VERBOSE line, and the note follows it directly.
  EXPECT_EQ(run.output.substr(0, expected_start.size()), expected_start);
  EXPECT_NE(run.output.find("\n *** Warning: No parameters for which ADJUSTABLE=\"YES\"\n"),
            std::string::npos);
}

// Each case is a whole run that has to stop with status 1. The model command is just "true", since
// the checks end the run before any model output is needed.
TEST(ParametersRun, StopsOnTheErrorsOfTheParameterBlocks) {
  struct Case {
    const char* name;
    std::string blocks;    // after OPTIONS, CONTROL_DATA and MODEL_COMMAND_LINES
    std::string expected;  // KALVORIN.out after the echo of the commands
  };
  const std::string table_head = parameter_table_head();
  const std::string adjustable_head = adjustable_table_head();
  // The three value columns of a parameter with neither a start value nor bounds.
  const std::string unset = "  " + kBig + "  " + kBig + "  " + kBig;
  // The same columns for STARTVALUE=1.5 without bounds, used in both tables of the last case.
  const std::string a_values = "    1.50000      " + kBig + "  " + kBig;
  // Names match without regard to case: g1 and G1 are one group, and the value for A finds
  // parameter a while B finds none. In the last case the count of 3 is LN, PERTURBRAT and the
  // BSCAL of a; the two conversion messages say STOP EXECUTION, yet the run goes on to print the
  // tables, with LN shown as 0.
  const Case cases[] = {
      {"no PARAMETER_DATA", "",
       "\n *** ERROR (UTL_READBLOCK): End-of-file encountered while looking for\n"
       " PARAMETER_DATA block\n"},
      {"empty PARAMETER_DATA", "BEGIN PARAMETER_DATA\nEND PARAMETER_DATA\n",
       " *** ERROR: No lists to process\n\n     1 Error(s) -- STOP EXECUTION (UTL_GROUPLIST)\n"},
      // A name listed three times is three repeats; every error is counted.
      {"repeated and undefined groups",
       "BEGIN PARAMETER_GROUPS\n GROUPNAME=g1\n GROUPNAME=G1 STARTVALUE=2\n GROUPNAME=g1\n"
       "END PARAMETER_GROUPS\n"
       "BEGIN PARAMETER_DATA\n PARAMNAME=a GROUPNAME=g1\n PARAMNAME=b GROUPNAME=nogroup\n"
       "END PARAMETER_DATA\n",
       " *** ERROR: Group name \"G1\" repeated\n"
       " *** ERROR: Group name \"G1\" repeated\n"
       " *** ERROR: Group name \"G1\" repeated\n"
       " *** ERROR: \"NOGROUP\" group not defined\n"
       "\n     4 Error(s) -- STOP EXECUTION (UTL_GROUPLIST)\n"},
      {"value without its parameter",
       "BEGIN PARAMETER_DATA\n PARAMNAME=a\nEND PARAMETER_DATA\n"
       "BEGIN PARAMETER_VALUES\n PARAMNAME=A STARTVALUE=3\n PARAMNAME=B STARTVALUE=1\n"
       "END PARAMETER_VALUES\n",
       " Error: Match for item \"B\" in block \"PARAMETER_VALUES\"\n"
       " not found in block \"PARAMETER_DATA\"\n"
       "\n     1 Error(s) -- STOP EXECUTION (UTL_MERGELIST)\n"},
      {"names against the naming rule",
       "BEGIN PARAMETER_DATA\n PARAMNAME=1a\n PARAMNAME=a$b\n PARAMNAME=A.b:c&d#e_9\n"
       "END PARAMETER_DATA\n",
       table_head + parameter_row("1a", "DefaultPar", unset + "    F        F       0  " + kTiny) +
           parameter_row("a$b", "DefaultPar", unset + "    F        F       0  " + kTiny) +
           parameter_row("A.b:c&d#e_9", "DefaultPar", unset + "    F        F       0  " + kTiny) +
           " ERROR: Name \"1a\" does not comply with naming convention (UTL_CHECK_NAMES)\n"
           " ERROR: Name \"a$b\" does not comply with naming convention (UTL_CHECK_NAMES)\n"},
      // Conversion errors and a negative BSCAL of an adjustable parameter are
      // all reported, then both tables, then the count; BSCAL<0 of a
      // parameter that is not adjustable is no error.
      {"values that do not convert and a negative BSCAL",
       "BEGIN PARAMETER_DATA\n PARAMNAME=a ADJUSTABLE=yes STARTVALUE=1.5 BSCAL=-1 LN=2.5\n"
       " PARAMNAME=b STARTVALUE=2 BSCAL=-1 PERTURBRAT=fast\nEND PARAMETER_DATA\n",
       "\n *** ERROR: For keyword \"LN\" the value \"2.5\"\n"
       " can't be interpreted as an INTEGER -- STOP EXECUTION (UTL_FILTERLIST_I)\n"
       "\n *** ERROR: For keyword \"PERTURBRAT\" the value \"fast\"\n"
       " can't be interpreted as a DOUBLE PRECISION -- STOP EXECUTION (UTL_FILTERLIST_D)\n"
       " ERROR: BSCAL<0 for parameter: a\n" +
           table_head +
           parameter_row("a", "DefaultPar", a_values + "    T        T       0   -1.00    ") +
           parameter_row(
               "b", "DefaultPar",
               "    2.00000      " + kBig + "  " + kBig + "    F        T       0   -1.00    ") +
           adjustable_head +
           parameter_row("a", "DefaultPar", a_values + "       1     0   -1.00    ") +
           "      3 Error(s) encountered -- STOP EXECUTION (MAININIT)\n"},
  };
  // The echo of kCommands, which appears even at VERBOSE=0 and so precedes the expected text of
  // each case.
  const std::string commands_echo =
      "\n\n ECHO MODEL COMMAND LINES:\n\n"
      " Command ID    Purpose       Command Line\n"
      " ------------  ------------  --------------------------------------------------\n"
      " m             forward       true\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop so that a case cannot read a KALVORIN.out left by the one before.
    TempDir dir;
    // The blocks of the case come last, so with an empty string the input ends after the commands
    // and the search for PARAMETER_DATA meets the end of the file.
    write_inputs(std::string("BEGIN OPTIONS\n VERBOSE=0\nEND OPTIONS\n"
                             "BEGIN CONTROL_DATA\nEND CONTROL_DATA\n") +
                 kCommands + c.blocks);
    ProgramRun run = run_kalvorin("main.in");
    EXPECT_EQ(run.exit_status, 1);
    // At VERBOSE=0 the console stays empty even when the run stops on an error; the messages are
    // in KALVORIN.out.
    EXPECT_EQ(run.console, "");
    // Compares the whole file, so a line too many after the error fails the case as surely as a
    // missing one.
    EXPECT_EQ(run.output,
              banner() + "\n Reading input from file: main.in\n" + commands_echo + c.expected);
  }
}

}  // namespace
}  // namespace kalvorin::testing
