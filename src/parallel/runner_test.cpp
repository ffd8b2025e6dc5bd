// The runner's operations in a runner directory, with the dispatcher's part
// played at the runner's pauses.
#include "parallel/runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "base/run_settings.h"
#include "base/stop.h"
#include "fake_env.h"
#include "model/instruction_set.h"
#include "model/model_files.h"
#include "model/model_interface.h"
#include "model/model_run.h"
#include "model/template_writer.h"
#include "parallel/signal_files.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::read_file;
using testing::write_file;

// Paths are relative here, as in the runner itself, so the answer depends on the current directory
// of the test.
bool exists(const char* name) { return std::filesystem::exists(name); }

class RunnerTest : public ::testing::Test {
 protected:
  // The model interface of a two-parameter model, read from its blocks the
  // way the dispatcher reads it, then described for a runner.
  std::string description_text(const std::string& label) {
    testing::open_main_input(
        ctx_, "BEGIN MODEL_INPUT_FILES KEYWORDS\n  MODINFILE=m.in TEMPLATEFILE=m.tpl\n"
        "END MODEL_INPUT_FILES\n"
        "BEGIN MODEL_OUTPUT_FILES KEYWORDS\n  MODOUTFILE=m.out INSTRUCTIONFILE=m.ins\n"
        "END MODEL_OUTPUT_FILES\n");
    write_file("m.tpl", "vtf @\nvalues @A         @ @B         @\n");
    write_file("m.ins", "vif @\nl1 w !SUM! w !PRODUCT!\n");
    const std::vector<std::string> names = {"A", "B"};
    const std::vector<std::string> observations = {"SUM", "PRODUCT"};
    int ifail = 0;
    testing::CapturedOutput out(ctx_.units);
    ModelInterfaceTable mio;
    MIO_INI_ALLOC(ctx_, mio, ifail, 2);
    MIO_INI_INPUTFILES(ctx_, mio, IN, IOUT);
    MIO_INI_OUTPUTFILES(ctx_, mio, IN, IOUT);
    ModelRunSetup setup;
    MIO_INI_TEMPLATE(ctx_, mio, ifail, 2, names, setup.widths);
    EXPECT_EQ(ifail, 0) << ctx_.ERROR_TEXT;
    MIO_INI_INSTRUCT1(ctx_, mio, ifail);
    MIO_INI_INSTRUCTALLOC(ctx_, mio, 2, ifail);
    MIO_INI_INSTRUCTSTORE(ctx_, mio, ifail, 1, {"OBS"});
    EXPECT_EQ(ifail, 0) << ctx_.ERROR_TEXT;
    setup.parameter_names = names;
    setup.double_protocol = 1;
    setup.observation_names = observations;
    setup.read_category = {true};
    ModelInterfaceTable copies;
    int copied = 0;
    MIO_INI_ARRAYS(mio, copied, MIO_INI_DIMS(mio), copies);
    DescriptionHead head{label, "mv", 0.001, 3, counts_of(copies, setup)};
    ctx_.units.close(IN);
    return format_description(head, copies, setup);
  }

  // Writes TEXT as NAME the way the dispatcher does: whole, by a rename.
  static void deliver(const char* name, const std::string& text) {
    write_file("delivery.tmp", text);
    std::rename("delivery.tmp", name);
  }

  testing::TempDir dir_;
  testing::FakeEnv env_;
  RunContext ctx_{env_};
  RunnerState runner_;
};

TEST_F(RunnerTest, TakesTheDescriptionMakesARunAndReturnsItsResult) {
  const std::string description = description_text("r1");
  env_.on_sleep = [&] {
    if (exists(kRunnerReadyFile) && !exists(kDescriptionFile)) deliver(kDescriptionFile, description);
  };
  // The model: the sum and the product of the two values in m.in.
  env_.on_command = [](const std::string& command) {
    double a = 0, b = 0;
    std::sscanf(read_file("m.in").c_str(), "values %lf %lf", &a, &b);
    char line[100];
    std::snprintf(line, sizeof line, "result %.6f %.6f\n", a + b, a * b);
    write_file("m.out", line);
    return command == "model" ? 0 : -1;
  };
  std::remove(kRunnerReadyFile);
  bool restart = false;
  ModelInterfaceCounts counts;
  ::testing::internal::CaptureStdout();
  PLL_INI_RUNNER_DIM(ctx_, runner_, 20, restart, counts);
  ASSERT_FALSE(restart);
  EXPECT_EQ(counts.NPT, 2);
  EXPECT_EQ(counts.NEXTRACT, 2);
  PLL_INI_RUNNER_ARRAYS(ctx_, runner_, 20, counts);
  PLL_DELETE_FILE(ctx_, 20, kDescriptionFile);
  EXPECT_EQ(runner_.RUNNERLABEL, "r1");

  env_.on_sleep = nullptr;
  RunAssignment assignment{"model", 4, 9, {1.5, 2.0}};
  deliver(kAssignmentFile, format_assignment(assignment));
  int ifail = 0;
  PLL_READ_DISPAR(ctx_, runner_, ifail, counts.NPT);
  ASSERT_EQ(ifail, 0);
  EXPECT_FALSE(exists(kAssignmentFile));
  std::vector<double> values = runner_.assignment.RUNVALUES;
  PLL_RUNNER_INPUT(ctx_, runner_, values);
  std::string text;
  EXPECT_TRUE(PLL_RUNNER_TRYCOMMAND(ctx_, runner_, 4, 9, text));
  std::vector<double> simulated;
  PLL_RUNNER_EXTRACT(ctx_, runner_, simulated);
  PLL_WRITE_RUNDEP(ctx_, runner_, 4, simulated);
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_file(kResultFile),
            "         4\n    3.500000000000000        3.000000000000000    \n");
  EXPECT_FALSE(exists(kResultTempFile));
  EXPECT_NE(console.find(" File \"vdispatch.rdy\" found...\n VERBOSERUNNER =  3\n"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find(" (Run     4 of     9)\n (Completed system command for run     4 of"
                         "     9)\n"),
            std::string::npos)
      << console;
}

TEST_F(RunnerTest, StopSignalEndsTheRunnerAndResetAsksForANewAnnouncement) {
  struct Case {
    const char* label;
    const char* signal;
    const char* says;
  };
  const Case cases[] = {
      {"r1", "STOP", " Runner \"r1\" received signal to stop execution\n"},
      {"", "STOP", " Runner received signal to stop execution\n"},
      {"r1", "RESET", " Runner \"r1\" resetting to continue execution (PLL_INI_RUNNER_DIM)\n"},
      {"", "RESET", " Runner resetting to continue execution (PLL_INI_RUNNER_DIM)\n"},
  };
  for (const Case& c : cases) {
    runner_ = RunnerState{};
    runner_.RUNNERLABEL = c.label;
    write_file(kStopSignalFile, std::string(c.signal) + "\n");
    bool restart = false;
    ModelInterfaceCounts counts;
    std::string console;
    if (std::string(c.signal) == "STOP") {
      console =
          testing::console_of_stop([&] { PLL_INI_RUNNER_DIM(ctx_, runner_, 20, restart, counts); });
      EXPECT_TRUE(exists(kRunnerStoppedFile)) << c.label;
      EXPECT_FALSE(exists(kRunnerReadyFile));
      EXPECT_FALSE(exists(kStopSignalFile));
      EXPECT_FALSE(exists(kRunnerFailedFile));
      EXPECT_FALSE(runner_.stopped_on_error);
      const std::string stopping =
          std::string(c.label).empty() ? " Runner stopping\n" : " Runner \"r1\" stopping\n";
      EXPECT_NE(console.find(stopping), std::string::npos) << console;
      std::remove(kRunnerStoppedFile);
    } else {
      ::testing::internal::CaptureStdout();
      PLL_INI_RUNNER_DIM(ctx_, runner_, 20, restart, counts);
      console = ::testing::internal::GetCapturedStdout();
      EXPECT_TRUE(restart);
      EXPECT_TRUE(exists(kStopSignalFile));  // the runner program removes it
    }
    EXPECT_NE(console.find(c.says), std::string::npos) << console;
  }
}

TEST_F(RunnerTest, FailureLeavesBothReportsWithTheTwoTexts) {
  runner_.RUNNERLABEL = "r1";
  runner_.PLL_MESSAGE = "Error: Runner cannot write model-input file(s).";
  set_error_text(ctx_, "Parameter A does not fit");
  write_file(kRunnerReadyFile, "");
  write_file(kResultFile, "stale");
  const std::string console =
      testing::console_of_stop([this] { PLL_RUNNER_STOP(ctx_, runner_, true); });
  EXPECT_EQ(read_file(kRunnerFailedFile),
            " Parameter A does not fit  Error: Runner cannot write model-input file(s).\n");
  EXPECT_TRUE(exists(kRunnerStoppedFile));
  EXPECT_FALSE(exists(kRunnerReadyFile));
  EXPECT_FALSE(exists(kResultFile));
  EXPECT_TRUE(runner_.stopped_on_error);
  EXPECT_NE(console.find(" Runner \"r1\" stopping due to error\n Runner \"r1\" stopping\n"),
            std::string::npos)
      << console;
}

TEST_F(RunnerTest, DescriptionThatNeverReadsStopsAfterTenRetries) {
  std::string text = description_text("r1");
  std::size_t end = 0;
  for (int line = 0; line < 8; ++line) end = text.find('\n', end) + 1;
  text.resize(end);  // the head up to NMODOUT; NPT is missing
  deliver(kDescriptionFile, text);
  bool restart = false;
  ModelInterfaceCounts counts;
  const std::string console =
      testing::console_of_stop([&] { PLL_INI_RUNNER_DIM(ctx_, runner_, 20, restart, counts); });
  EXPECT_NE(console.find(" Error reading variable \"NPT\" from file \"vdispatch.rdy\"\n"
                         " Closing file and making attempt: 10\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(console.find("making attempt: 11"), std::string::npos);
  EXPECT_NE(console.find(" Warning: WAIT time may be too small\n"), std::string::npos);
  EXPECT_EQ(read_file(kRunnerFailedFile),
            " Error in subroutine PLL_INI_RUNNER_DIM  Error reading variable \"NPT\" from file "
            "\"vdispatch.rdy\"\n");
}

TEST_F(RunnerTest, AssignmentThatGoesAwayAfterAFailedReadIsNoFailure) {
  write_file(kAssignmentFile, "model\n         1\n");  // cut short
  env_.on_sleep = [] { std::remove(kAssignmentFile); };
  int ifail = 0;
  ::testing::internal::CaptureStdout();
  PLL_READ_DISPAR(ctx_, runner_, ifail, 2);
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ifail, 1);
  EXPECT_FALSE(runner_.stopped);
  EXPECT_NE(console.find(" Error reading variable \"RUNCOUNT\" from file \"vdispar.rdy\"\n"),
            std::string::npos)
      << console;
}

TEST_F(RunnerTest, CommandThatCannotStartIsTriedTwentyTwoTimes) {
  env_.on_command = [](const std::string&) { return -1; };
  runner_.assignment.COMMAND = "model";
  std::string text;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(PLL_RUNNER_TRYCOMMAND(ctx_, runner_, 1, 1, text));
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(env_.commands.size(), 22u);
  EXPECT_EQ(text, "Error running command: \"model\"");
  EXPECT_EQ(runner_.PLL_MESSAGE, text);
  EXPECT_NE(console.find(" Error running system command: model\n"
                         "Error returned by operating system: Error running command: \"model\"\n"),
            std::string::npos)
      << console;
}

}  // namespace
}  // namespace kalvorin
