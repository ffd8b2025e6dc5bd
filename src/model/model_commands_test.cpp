// Model command lines: echo, checks, selection by purpose, running a
// command and rounding values to what the model reads.
#include "model/model_commands.h"

#include <gtest/gtest.h>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "model/model_run.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::CapturedOutput;
using testing::read_file;
using testing::write_file;

class ModelCommandsTest : public ::testing::Test {
 protected:
  // The folder first, so that the context's files are closed before it goes.
  testing::TempDir dir;
  // A context of the test's own: nothing is shared with other tests.
  SystemEnv env;
  // Declared after env because members are built in declaration order, and the context takes env
  // when it is built.
  RunContext ctx{env};

  // ROWS must end with a line end, since the END line is appended directly to it. A failed ASSERT
  // returns from this helper only, not from the test that called it.
  void commands(const std::string& rows) {
    write_file("main.in",
               "BEGIN MODEL_COMMAND_LINES KEYWORDS\n" + rows + "END MODEL_COMMAND_LINES\n");
    ASSERT_EQ(ctx.units.open(IN, "main.in", FileStatus::kOld, FileAction::kRead), 0);
  }
};

// ID and purpose each fill 12 characters and are followed by two blanks, so after the leading
// blank a command starts at 1 + 14 + 14 = 29 characters into its row.
const char* const kEchoHead =
    "\n\n"
    " ECHO MODEL COMMAND LINES:\n\n"
    " Command ID    Purpose       Command Line\n"
    " ------------  ------------  --------------------------------------------------\n";

// The first row gives no purpose and is echoed as FORWARD; the second keeps its lower case in the
// echo. The two blanks inside the quoted command must survive both the reading and the echo.
TEST_F(ModelCommandsTest, EchoKeepsPurposesAsTyped) {
  commands(
      "  COMMAND='run model.exe  < in' COMMANDID=fwd\n"
      "  COMMAND=deriv.sh PURPOSE=forward&der COMMANDID=both\n");
  CapturedOutput out(ctx.units);
  // The interface file name is needed here because a FORWARD&DER row is listed; without one the
  // read stops.
  const ModelCommands read = BAS_INI_MODELEXEC(ctx, IN, IOUT, "di.txt");
  EXPECT_EQ(out.text(), std::string(kEchoHead) +
                            " fwd           FORWARD       run model.exe  < in\n"
                            " both          forward&der   deriv.sh\n");
  // Set although the purpose was typed in lower case, so the comparison of purposes ignores case.
  EXPECT_TRUE(read.forward_and_derivatives);
  ASSERT_EQ(read.lines.size(), 2u);
  EXPECT_EQ(read.lines[0].command, "run model.exe  < in");
  EXPECT_EQ(read.lines[1].id, "both");
}

// The valid row stands between two invalid ones: the check has to go on after the first error,
// pass over "two" and stop only after reporting "three".
TEST_F(ModelCommandsTest, InvalidPurposesAreAllReportedThenStop) {
  commands(
      "  COMMAND=a PURPOSE=backward COMMANDID=one\n"
      "  COMMAND=b PURPOSE=FORWARD COMMANDID=two\n"
      "  COMMAND=c PURPOSE=Sideways COMMANDID=three\n");
  CapturedOutput out(ctx.units);
  EXPECT_THROW(BAS_INI_MODELEXEC(ctx, IN, IOUT), StopRequest);
  const std::string text = out.text();
  const std::string tail =
      "\n ERROR: Command purpose \"backward\" for Command ID \"one\"\n"
      " is invalid.  Purpose must be FORWARD, DERIVATIVES, or FORWARD&DER (BAS_INI_MODELEXEC)\n"
      "\n ERROR: Command purpose \"Sideways\" for Command ID \"three\"\n"
      " is invalid.  Purpose must be FORWARD, DERIVATIVES, or FORWARD&DER (BAS_INI_MODELEXEC)\n";
  // Only the end of the output is compared, because the echo comes before the errors. This must be
  // an ASSERT: with a shorter text the unsigned subtraction below would wrap around and substr
  // would throw.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(ModelCommandsTest, ForwardAndDerivativesNeedsAnInterfaceFile) {
  // The purpose itself is valid; the stop comes from leaving the interface file argument at its
  // empty default.
  commands("  COMMAND=a PURPOSE=FORWARD&DER\n");
  CapturedOutput out(ctx.units);
  EXPECT_THROW(BAS_INI_MODELEXEC(ctx, IN, IOUT), StopRequest);
  const std::string text = out.text();
  EXPECT_NE(text.find("\n ERROR: Command purpose FORWARD&DER is specified, but no Derivatives "
                      "Interface\n file has been defined.\n"),
            std::string::npos)
      << text;
}

TEST_F(ModelCommandsTest, SelectionTakesTheFirstCommandOfThePurpose) {
  // In block order these are commands 1 to 4. Command 2 has no purpose and so counts as FORWARD,
  // ahead of the explicit one at 3.
  commands(
      "  COMMAND=d1 PURPOSE=DERIVATIVES\n"
      "  COMMAND=f1\n"
      "  COMMAND=f2 PURPOSE=forward\n"
      "  COMMAND=fd PURPOSE=FORWARD&DER\n");
  const ModelCommands read = BAS_INI_MODELEXEC(ctx, IN, IOUT, "di.txt");
  struct Case {
    const char* job;  // nullptr: a sensitivity job
    bool model_calculated;
    int expected;
    const char* command;
  };
  // Numbers count the whole list, not the commands of one purpose: FORWARD gives 2, not 1. With
  // model_calculated both d1 and fd would serve, and d1 wins as the earlier one.
  const std::vector<Case> cases = {
      {"FORWARD", false, 2, "f1"},
      {"FORWARD&SENS", false, 4, "fd"},
      {nullptr, false, 2, "f1"},
      {nullptr, true, 1, "d1"},
  };
  for (const Case& c : cases) {
    const SelectedCommand selected = c.job ? BAS_EXE_SELECT(ctx, read, IOUT, c.job)
                                           : SEN_EXE_SELECT(ctx, read, IOUT, c.model_calculated);
    EXPECT_EQ(selected.number, c.expected);
    EXPECT_EQ(selected.command, c.command);
  }
}

TEST_F(ModelCommandsTest, SelectionWithoutAMatchingCommandStops) {
  // One command of another purpose keeps the list from being empty, which has a message of its
  // own, checked at the end.
  commands("  COMMAND=d1 PURPOSE=DERIVATIVES\n");
  const ModelCommands read = BAS_INI_MODELEXEC(ctx, IN, IOUT);
  // The read has echoed to IOUT; the unit is closed before the captures start, as their texts are
  // compared whole.
  ctx.units.close(IOUT);
  struct Case {
    const char* job;
    const char* routine;
  };
  // The job "STOP" also looks for a FORWARD command, so all three cases differ only in the routine
  // named.
  for (const Case& c : {Case{"FORWARD", "BAS_EXE_SELECT"}, Case{"STOP", "BAS_EXE_SELECT"},
                        Case{nullptr, "SEN_EXE_SELECT"}}) {
    // A new capture for each case, so that its text holds one message and not those of earlier
    // cases.
    CapturedOutput out(ctx.units);
    if (c.job) {
      EXPECT_THROW(BAS_EXE_SELECT(ctx, read, IOUT, c.job), StopRequest);
    } else {
      EXPECT_THROW(SEN_EXE_SELECT(ctx, read, IOUT, false), StopRequest);
    }
    EXPECT_EQ(out.text(),
              "\n ERROR: List of command lines does not include a command for which\n"
              " PURPOSE equals FORWARD (" +
                  std::string(c.routine) + ")\n");
  }
  CapturedOutput out(ctx.units);
  EXPECT_THROW(SEN_EXE_SELECT(ctx, ModelCommands{}, IOUT, false), StopRequest);
  EXPECT_EQ(out.text(), "\n ERROR: No command lines defined for BASIC Module (SEN_EXE_SELECT)\n");
}

TEST_F(ModelCommandsTest, RunWaitsForTheCommandAndReportsAtVerbose4) {
  commands("  COMMAND='echo ran > marker.txt'\n");
  const ModelCommands read = BAS_INI_MODELEXEC(ctx, IN, IOUT);
  ctx.units.close(IOUT);
  struct Case {
    int verbose;
    int unit;
    std::string progress;
  };
  // Progress needs both a VERBOSE of at least 4 and a unit other than 0: level 3 with IOUT is
  // silent, and so is level 5 with unit 0. The command runs in all three cases.
  const std::vector<Case> cases = {
      {3, IOUT, ""},
      {5, 0, ""},
      {4, IOUT,
       "\n Running system command:  echo ran > marker.txt (run     2 of    10)\n\n"
       " Finished system command: echo ran > marker.txt\n"},
  };
  for (const Case& c : cases) {
    ctx.VERBOSE = c.verbose;
    // Removed before each run, so that the marker read back was made by this run. Reading it
    // directly after the call also shows that the call waited for the command.
    file_delete("marker.txt");
    CapturedOutput out(ctx.units);
    BAS_EXE_RUN(ctx, read, 1, c.unit, 2, 10);
    EXPECT_EQ(read_file("marker.txt"), "ran\n");
    EXPECT_EQ(out.text(), c.progress);
  }
}

TEST_F(ModelCommandsTest, CommandThatCannotRunIsNoCrash) {
  commands("  COMMAND=./no-such-program-here\n");
  const ModelCommands read = BAS_INI_MODELEXEC(ctx, IN, IOUT);
  // Without the last two arguments no run numbers are given; the test asks only that no exception
  // leaves the call.
  EXPECT_NO_THROW(BAS_EXE_RUN(ctx, read, 1, 0));
}

TEST_F(ModelCommandsTest, TwoContextsShareNoUnitsOrState) {
  // The same unit numbers in two contexts name two files.
  write_file(
      "other.in",
      "BEGIN MODEL_COMMAND_LINES KEYWORDS\n  COMMAND=b PURPOSE=wrong\nEND MODEL_COMMAND_LINES\n");
  RunContext other(env);
  ASSERT_EQ(other.units.open(IN, "other.in", FileStatus::kOld, FileAction::kRead), 0);
  ASSERT_EQ(other.units.open(IOUT, "other.out", FileStatus::kReplace, FileAction::kWrite), 0);
  other.VERBOSE = 0;
  commands("  COMMAND=a\n");
  CapturedOutput out(ctx.units);

  // The failing context goes first: its stop and its VERBOSE of 0 must leave the read in ctx, on
  // the same unit numbers, unaffected.
  EXPECT_THROW(BAS_INI_MODELEXEC(other, IN, IOUT), StopRequest);
  const ModelCommands read = BAS_INI_MODELEXEC(ctx, IN, IOUT);
  ASSERT_EQ(read.lines.size(), 1u);
  EXPECT_EQ(read.lines[0].command, "a");
  EXPECT_EQ(ctx.VERBOSE, 3);
  // A missing ID still takes its column: 1 + 12 + 2 = 15 blanks come before the purpose.
  EXPECT_EQ(out.text(), std::string(kEchoHead) + "               FORWARD       a\n");
  // Closed before the file is read back. The error is expected there even at VERBOSE 0.
  other.units.close(IOUT);
  EXPECT_NE(read_file("other.out").find("Command purpose \"wrong\""), std::string::npos);
}

TEST_F(ModelCommandsTest, ParameterValuesBecomeWhatTheModelReads) {
  std::vector<double> values = {123.456, 0.000123456, 12345678.9, 0.1};
  // The values are replaced in place by what fits the field widths: 123.456 in 5 characters
  // becomes 123.5, and 12345678.9 in 8 keeps five digits as 12346000. At width 1000 the value 0.1
  // stays as it is.
  BAS_ADA_PARVALUES(ctx, 0, 4, {5, 8, 8, 1000}, 0, values, {"A", "B", "C", "D"});
  EXPECT_DOUBLE_EQ(values[0], 123.5);
  EXPECT_DOUBLE_EQ(values[1], 0.0001235);
  EXPECT_DOUBLE_EQ(values[2], 12346000.0);
  EXPECT_DOUBLE_EQ(values[3], 0.1);

  values = {1.0, 123.456};
  // The width of 3 belongs to the second parameter, and the message has to name that one.
  EXPECT_THROW(BAS_ADA_PARVALUES(ctx, 0, 2, {5, 3}, 0, values, {"A", "WIDE"}), StopRequest);
  EXPECT_NE(ctx.ERROR_TEXT.find("field width of parameter \"WIDE\""), std::string::npos)
      << ctx.ERROR_TEXT;
}

}  // namespace
}  // namespace kalvorin
