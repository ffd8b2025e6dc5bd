// The dispatcher's start-up and stop against runners played in the test
// process, on a clock that moves only when the dispatcher pauses.
#include "parallel/dispatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "base/run_settings.h"
#include "base/stop.h"
#include "fake_env.h"
#include "fake_runner.h"
#include "parallel/dispatcher_state.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::FakeRunner;

// The model description sent: a model interface and what its runs share.
ModelInterfaceTable two_parameter_interface() {
  ModelInterfaceTable mio;
  mio.MODINFILE = {"m.in"};
  mio.TEMPLATEFILE = {"m.tpl"};
  mio.CATEGORY = {"OBS"};
  mio.MODOUTFILE = {"m.out"};
  mio.INSTRUCTIONFILE = {"m.ins"};
  mio.marker_delimiter = {'@'};
  mio.instructions.text = "x";
  mio.instructions.line_start = {1};
  return mio;
}

ModelRunSetup two_parameter_setup() {
  ModelRunSetup setup;
  // Widths go with the parameter names, one for each; read_category has a single entry, as the
  // interface above lists a single output file.
  setup.parameter_names = {"A", "B"};
  setup.widths = {13, 13};
  setup.observation_names = {"SUM", "PRODUCT"};
  setup.read_category = {true};
  return setup;
}

class DispatcherTest : public testing::FakeRunnersTest {
 protected:
  // Starts the dispatcher on BLOCKS; the console output.
  std::string start(const std::string& blocks) {
    // A test may start the dispatcher several times on the same unit, so the input of the previous
    // start is closed before the new blocks are opened on it.
    ctx().units.close(IN);
    testing::open_main_input(ctx(), blocks);
    ::testing::internal::CaptureStdout();
    PLL_INI_DISPATCHER(ctx(), dispatcher_, IN, IOUT, two_parameter_interface(),
                       two_parameter_setup(), parallel_);
    return ::testing::internal::GetCapturedStdout();
  }

  // For blocks that make the initialization stop the run: the stop is caught around the call and
  // the console text up to it comes back, where start expects the call to return.
  std::string start_and_stop(const std::string& blocks) {
    ctx().units.close(IN);
    testing::open_main_input(ctx(), blocks);
    return testing::console_of_stop([&] {
      PLL_INI_DISPATCHER(ctx(), dispatcher_, IN, IOUT, two_parameter_interface(),
                         two_parameter_setup(), parallel_);
    });
  }

  DispatcherState dispatcher_;
  // True beforehand, so that a false value after a start can only have been set by
  // PLL_INI_DISPATCHER.
  bool parallel_ = true;
};

// Names no runners: tests append a PARALLEL_RUNNERS block to it, and used alone it is the case of
// zero runners.
const char* const kParallelOn =
    "BEGIN PARALLEL_CONTROL KEYWORDS\n  PARALLEL=yes\nEND PARALLEL_CONTROL\n";

TEST_F(DispatcherTest, ParallelRunsStayOffUnlessParallelIsTrue) {
  FakeRunner& runner = add_runner("a");
  // Serves as a tripwire: an enabled start clears old announcements, so this file survives only if
  // the runner directories are left alone.
  testing::write_file(runner.path(kRunnerReadyFile), "");
  const std::string rows = runner_rows();
  for (const std::string& control :
       {std::string(), std::string("BEGIN PARALLEL_CONTROL KEYWORDS\n  WAIT=1\nEND PARALLEL_CONTROL\n"),
        std::string("BEGIN PARALLEL_CONTROL KEYWORDS\n  PARALLEL=no\nEND PARALLEL_CONTROL\n")}) {
    testing::CapturedOutput out(ctx().units);
    // Set again for each block, since the pass before has left it false.
    parallel_ = true;
    start(control + rows);
    EXPECT_FALSE(parallel_) << control;
    // The search for runners pauses on the fake clock, so an empty list of pauses shows that no
    // waiting took place.
    EXPECT_TRUE(env_.sleeps.empty()) << control;
    EXPECT_TRUE(runner.exists(kRunnerReadyFile)) << "a file was touched with:\n" << control;
  }
}

TEST_F(DispatcherTest, OperatingSystemSelectsTheRenameCommand) {
  struct Case {
    const char* keys;
    const char* shown;
    const char* rename;
    bool warned;
  };
  // The third case gives both keys and OPERATINGSYSTEM wins over OSDISPATCHER. The last keeps the
  // unknown name in the echo but falls back to the Windows rename command. Each command is padded
  // to six characters, so "mv" carries four blanks and "ren" three.
  const Case cases[] = {
      {"", "WINDOWS", "ren   ", false},
      {"OSDISPATCHER=linux", "LINUX", "mv    ", false},
      {"OSDISPATCHER=WINDOWS OPERATINGSYSTEM=UNIX", "UNIX", "mv    ", false},
      {"OSDISPATCHER=dos", "DOS", "ren   ", false},
      {"OSDISPATCHER=beos", "BEOS", "ren   ", true},
  };
  add_runner("a");
  for (const Case& c : cases) {
    fresh_context();
    // A new fake on the same directory forgets what the previous case did to it, while the runner
    // rows still point to the right place.
    runners_[0] = std::make_unique<FakeRunner>(runners_[0]->dir());
    // Announcement times are absolute on the fake clock, which earlier cases have moved forward;
    // the present moment makes the runner available at once.
    runners_[0]->announce_at = env_.now_seconds;
    testing::CapturedOutput out(ctx().units);
    start(std::string("BEGIN PARALLEL_CONTROL KEYWORDS\n  PARALLEL=yes ") + c.keys +
          "\nEND PARALLEL_CONTROL\n" + runner_rows());
    const std::string text = out.text();
    EXPECT_NE(text.find(std::string("\n\n PARALLEL PROCESSING option is enabled.\n"
                                    " Operating system under which dispatcher program runs: ") +
                        c.shown + "\n Number of runners =    1\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(dispatcher_.RENAMECMD, c.rename) << c.keys;
    const std::string warning = std::string(" WARNING: Unrecognized operating system: \"") +
                                c.shown + "\"\n OPERATINGSYSTEM defaults to: \"WINDOWS\"\n";
    // Comparing presence with the flag fails both on a missing warning for "beos" and on a
    // needless one for the other systems.
    EXPECT_EQ(text.find(warning) != std::string::npos, c.warned) << text;
  }
}

TEST_F(DispatcherTest, ParallelWithoutRunnersStops) {
  testing::CapturedOutput out(ctx().units);
  const std::string console = start_and_stop(kParallelOn);
  EXPECT_NE(console.find("PARALLEL is TRUE, but zero runners have been defined"), std::string::npos)
      << console;
}

TEST_F(DispatcherTest, DirectoryWithoutFinalSlashStopsAndWritesNothingBesideIt) {
  FakeRunner& runner = add_runner("a");
  // Drops only the final slash, so the name still leads to an existing directory and the missing
  // slash is the sole reason to stop.
  const std::string bare = runner.dir().substr(0, runner.dir().size() - 1);
  testing::CapturedOutput out(ctx().units);
  testing::open_main_input(ctx(), std::string(kParallelOn) +
                           "BEGIN PARALLEL_RUNNERS KEYWORDS\n  RUNNERNAME=r1 RUNNERDIR='" + bare +
                           "'\nEND PARALLEL_RUNNERS\n");
  // The returned console text is not needed, because the message checked below is written to the
  // captured units.
  testing::console_of_stop([&] {
    PLL_INI_DISPATCHER(ctx(), dispatcher_, IN, IOUT, two_parameter_interface(),
                       two_parameter_setup(), parallel_);
  });
  const std::string text = out.text();
  EXPECT_NE(text.find("\n ERROR: The following directory name does not end in a back slash or "
                      "forward slash:\n " +
                      bare + "\n"),
            std::string::npos)
      << text;
  // Joined without a slash, the directory and file names run together into a sibling of the
  // directory: for "x/a" the file would appear in "x" with a name beginning with "a". Neither the
  // signal nor its temporary file may turn up there.
  EXPECT_FALSE(std::filesystem::exists(bare + kStopSignalFile));
  EXPECT_FALSE(std::filesystem::exists(bare + kStopTempFile));
}

TEST_F(DispatcherTest, StaleAnnouncementIsClearedAndOnlyTheLiveRunnerIsServed) {
  FakeRunner& idle = add_runner("a");
  FakeRunner& live = add_runner("b");
  testing::write_file(idle.path(kRunnerReadyFile), "");  // left from an earlier run
  idle.announce_at = 1e9;                                 // never started
  idle.answers_stop = false;
  live.announce_at = 0.5;                                 // starts just after the dispatcher
  testing::CapturedOutput out(ctx().units);
  const std::string console = start(std::string(kParallelOn) + runner_rows(""));
  EXPECT_TRUE(parallel_);
  EXPECT_NE(console.find(" Runner \"r2\" is active\n\n    1 runner(s) are active\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(console.find("\"r1\" is active"), std::string::npos);
  // Found on the first pass of the search, about a second after the start.
  EXPECT_GE(env_.slept_seconds(), 1.0);
  // The live runner announces itself at 0.5 s, too late for the quick looks, and is found by the
  // pass at about 1 s. The search ends there although r1 is still missing; waiting for it would go
  // on past 2 s.
  EXPECT_LT(env_.slept_seconds(), 2.0);
  EXPECT_FALSE(idle.exists(kRunnerReadyFile));
  // The description goes only to a runner that announced itself after the clearing, so the
  // directory with the stale file gets none.
  EXPECT_FALSE(idle.exists(kDescriptionFile));
  EXPECT_EQ(live.descriptions, 1);
  const DispatcherState& s = dispatcher_;
  EXPECT_EQ(s.runners[0].RUNNERSTATUS, kNonresponsive);
  // A runner that has received the description is idle and ready for a run; the silent one keeps
  // its initial status.
  EXPECT_EQ(s.runners[1].RUNNERSTATUS, kIdle);
  EXPECT_DOUBLE_EQ(s.runners[0].RUNTIME, 10.0);  // no RUNTIME given
  const std::string text = out.text();
  EXPECT_NE(text.find("\n Runner number    2:  Name = r2\n Directory = " + live.dir() +
                      "\n Estimated runtime =   10.00     seconds\n"),
            std::string::npos)
      << text;
}

// A runner started before the program answers the clearing of its old
// announcement at once, as the real one does while it waits: here it
// announces itself again whenever the program looks. The first look comes
// before any pause and finds it.
TEST_F(DispatcherTest, RunnerAlreadyWaitingIsFoundWithoutASecondsPause) {
  // Creates the ready file at the very moment it is asked for, so the dispatcher's deletion of the
  // old one is undone by its next look. The base class is called by its qualified name, as a plain
  // call would enter this override again without end.
  struct EagerRunnerEnv : testing::FakeEnv {
    std::string ready;
    bool file_exists(const std::string& name) override {
      if (name == ready && !FakeEnv::file_exists(name)) testing::write_file(name, "");
      return FakeEnv::file_exists(name);
    }
  };
  FakeRunner& waiting = add_runner("a");
  waiting.announce_at = 1e9;  // only the environment below announces it
  EagerRunnerEnv eager;
  eager.ready = waiting.path(kRunnerReadyFile);
  ctx().set_env(eager);
  testing::CapturedOutput out(ctx().units);
  const std::string console = start(std::string(kParallelOn) + runner_rows(""));
  EXPECT_TRUE(parallel_);
  EXPECT_NE(console.find(" Runner \"r1\" is active\n\n    1 runner(s) are active\n"),
            std::string::npos)
      << console;
  // Pauses are counted by the environment in use, which here is the local one and not the
  // fixture's env_.
  EXPECT_LT(eager.slept_seconds(), 1.0);
  EXPECT_EQ(dispatcher_.runners[0].RUNNERSTATUS, kIdle);
}

// Runners that announce themselves again only after a pause of their own, a
// few milliseconds later, are found by the quick looks, not a second later;
// while one is still missing the search makes its pass a second after the
// start, so that a runner started together with the program is found too.
TEST_F(DispatcherTest, QuickLooksEndTheSearchOnlyWhenEveryRunnerAnswered) {
  struct Case {
    std::vector<double> announce_at;
    const char* found;
    double slept_from, slept_below;
  };
  // A runner cannot be found before it announces itself, which gives the lower bounds 0.003 and
  // 0.004. In the third case 0.5 s is past the quick looks, so the second runner waits for the
  // pass at 1.0 s. In the last it never comes, and the same pass ends the search with one runner.
  const Case cases[] = {
      {{0.003}, "    1 runner(s) are active\n", 0.003, 0.1},
      {{0.002, 0.004}, "    2 runner(s) are active\n", 0.004, 0.1},
      {{0.002, 0.5}, "    2 runner(s) are active\n", 1.0, 1.2},
      {{0.002, 1e9}, "    1 runner(s) are active\n", 1.0, 1.2},
  };
  for (const Case& c : cases) {
    fresh_context();
    runners_.clear();
    // Earlier cases' pauses would otherwise count towards the bounds of this one.
    env_.sleeps.clear();
    // The table holds times from the start of the case; adding the clock's present value makes
    // them absolute.
    for (double at : c.announce_at) {
      add_runner("r" + std::to_string(runners_.size() + 1) + "_" + std::to_string(at))
          .announce_at = env_.now_seconds + at;
    }
    testing::CapturedOutput out(ctx().units);
    const std::string console = start(std::string(kParallelOn) + runner_rows(""));
    EXPECT_NE(console.find(c.found), std::string::npos) << console;
    EXPECT_GE(env_.slept_seconds(), c.slept_from) << console;
    EXPECT_LT(env_.slept_seconds(), c.slept_below) << console;
  }
}

TEST_F(DispatcherTest, NoRunnerActiveTellsTheDirectoriesToStopOrReset) {
  for (const char* autostop : {"yes", "no"}) {
    fresh_context();
    runners_.clear();
    // A directory for each setting keeps the signal left by the "yes" case from being read as the
    // answer of the "no" case.
    FakeRunner& runner = add_runner(std::string("dir_") + autostop);
    runner.announce_at = 1e9;  // never started
    runner.answers_stop = false;
    const double started = env_.now_seconds;
    testing::CapturedOutput out(ctx().units);
    ::testing::internal::CaptureStderr();
    const std::string console = start_and_stop(
        std::string("BEGIN PARALLEL_CONTROL KEYWORDS\n  PARALLEL=yes AUTOSTOPRUNNERS=") +
        autostop + "\nEND PARALLEL_CONTROL\n" + runner_rows());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The clock is the fake one, so the whole 21 s of waiting named in the warning pass without
    // delaying the test.
    EXPECT_GE(env_.now_seconds - started, 21.0);
    // Said once, beside the layouts: where runners are awaited and, at the
    // end, how to start one.
    const std::string waiting = "kalvorin: warning: waiting up to 21 s for runners to announce "
                                "themselves in \"" + runner.dir() + "\"\n";
    // Position 0 means the warning opens the error output; the search after its end then shows
    // that it is not repeated while the waiting goes on.
    EXPECT_EQ(errors.find(waiting), 0u) << errors;
    EXPECT_EQ(errors.find("waiting", waiting.size()), std::string::npos) << errors;
    EXPECT_NE(errors.find("kalvorin: error: no runner announced itself; start one in each "
                          "runner directory (kalvorin-runner DIRECTORY)"),
              std::string::npos)
        << errors;
    EXPECT_EQ(console.find("waiting"), std::string::npos);
    EXPECT_NE(console.find("\n    0 runner(s) are active\n\n *** ERROR: No runners are active\n"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find(" Status of runners:\n     1  r1                    Nonresponsive   \n"),
              std::string::npos)
        << console;
    // AUTOSTOPRUNNERS chooses the word in the signal file, and the signal is written even for a
    // runner that never announced itself.
    EXPECT_EQ(testing::read_file(runner.path(kStopSignalFile)),
              std::string(autostop) == "yes" ? "STOP\n" : "RESET\n");
    EXPECT_FALSE(runner.exists(kStopTempFile));
  }
}

TEST_F(DispatcherTest, StatusReportShowsWhoAnsweredTheStop) {
  FakeRunner& answers = add_runner("a");
  FakeRunner& silent = add_runner("b");
  silent.answers_stop = false;
  testing::CapturedOutput out(ctx().units);
  // Both runners are found here, so that the report below differs only by who answers the stop.
  start(std::string(kParallelOn) + runner_rows());
  ::testing::internal::CaptureStdout();
  PLL_STOP_RUNNERS(ctx(), dispatcher_);
  const std::string console = ::testing::internal::GetCapturedStdout();
  // AUTOSTOPRUNNERS is not given, so its default of true applies and the signal says STOP, not
  // RESET.
  EXPECT_EQ(answers.stop_signal, "STOP\n");
  EXPECT_FALSE(answers.exists(kRunnerStoppedFile));  // taken by the dispatcher
  // The silent runner's status is never changed by an answer, so it is still reported as "Active";
  // both texts are padded to 16 characters.
  EXPECT_NE(console.find(" Status of runners:\n"
                         "     1  r1                    Terminated      \n"
                         "     2  r2                    Active          \n"),
            std::string::npos)
      << console;
  EXPECT_TRUE(silent.exists(kStopSignalFile));  // still waiting for its runner
}

}  // namespace
}  // namespace kalvorin
