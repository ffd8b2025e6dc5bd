// Files that someone else planted in a runner directory: links where the
// dispatcher or the runner write, pipes where they read, model file names
// that lead outside the directory. Nothing outside changes, nothing hangs,
// and the runs give what serial runs give.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "parallel_runs_fixture.h"

namespace kalvorin::testing {
namespace {

class PlantedFilesTest : public ParallelRunsTest {
 protected:
  // A file outside every runner directory, with a link to it named NAME in
  // runner directory DIR.
  std::string plant_link(const std::string& dir, const char* name) {
    const std::string victim = dir_.path() + "/victim_" + name;
    write_file(victim, std::string("owned by someone else: ") + name + "\n");
    fs::remove(dir + name);
    fs::create_symlink(victim, dir + name);
    victims_.push_back(victim);
    return victim;
  }

  void plant_fifo(const std::string& dir, const char* name) {
    fs::remove(dir + name);
    ASSERT_EQ(mkfifo((dir + name).c_str(), 0600), 0) << name;
  }

  void expect_victims_untouched() const {
    for (const std::string& victim : victims_) {
      const std::string name = fs::path(victim).filename().string().substr(7);
      EXPECT_EQ(read_file(victim), "owned by someone else: " + name + "\n") << victim;
    }
  }

  // Waits until the runner in DIR has announced itself (it has cleared what
  // an earlier runner left by then).
  static void wait_for_announcement(const std::string& dir) {
    for (int i = 0; i < 2000 && !fs::exists(dir + kRunnerReadyFile); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(fs::exists(dir + kRunnerReadyFile));
  }

  std::vector<std::string> victims_;
};

TEST_F(PlantedFilesTest, LinksWhereEitherSideWritesAreReplacedNotWrittenThrough) {
  const std::string dir = runner_dir("a");
  const pid_t pid = start_runner("a");
  wait_for_announcement(dir);
  // Where the dispatcher writes the description and the runs, and where the
  // runner writes the model input file and its result.
  for (const char* name : {kDispatcherTempFile, "m.in", kResultTempFile}) plant_link(dir, name);
  start_dispatcher({"a"});
  plant_link(dir, kDispatcherTempFile);
  const auto values = parameter_sets(4);
  batch(values);
  EXPECT_EQ(simulated_, serial(values));
  // Where the runner writes its stop report, told to stop the way the
  // dispatcher tells it (which would take the link for the report itself).
  plant_link(dir, kRunnerStoppedFile);
  write_file(dir + kStopSignalFile, "STOP\n");
  EXPECT_EQ(processes_.wait_for_exit(pid, 10.0), 0);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + kRunnerStoppedFile)));
  // Where the dispatcher writes the stop signal.
  plant_link(dir, kStopTempFile);
  stop_runners();
  expect_victims_untouched();
  EXPECT_FALSE(fs::is_symlink(dir + "m.in"));
}

TEST_F(PlantedFilesTest, PipesWhereEitherSideReadsOrWritesHangNothing) {
  const std::string dir = runner_dir("a");
  const pid_t pid = start_runner("a");
  wait_for_announcement(dir);
  start_dispatcher({"a"});
  // A pipe where the dispatcher clears an old result and where it writes a
  // run: either would wait for ever for the other end.
  plant_fifo(dir, kResultFile);
  plant_fifo(dir, kDispatcherTempFile);
  const auto values = parameter_sets(3);
  batch(values);
  EXPECT_EQ(simulated_, serial(values));
  stop_runners();
  EXPECT_EQ(processes_.wait_for_exit(pid, 10.0), 0);
}

TEST_F(PlantedFilesTest, ModelFileNamesOutsideTheRunnerDirectoryAreRefused) {
  struct Case {
    const char* modin;
    const char* modout;
  };
  const std::string outside = dir_.path() + "/outside.txt";
  const std::string absolute = outside;
  for (const Case c : {Case{absolute.c_str(), "m.out"}, Case{"../outside.txt", "m.out"},
                       Case{"m.in", "sub/../../outside.txt"}}) {
    write_file(outside, "not the runner's\n");
    processes_.end_all();
    fresh_context();
    const std::string dir = runner_dir("a");
    fs::remove(dir + kRunnerFailedFile);
    const pid_t pid = start_runner("a");
    wait_for_announcement(dir);
    // The description names the files as they stand.
    mio_.MODINFILE = {c.modin};
    mio_.MODOUTFILE = {c.modout};
    start_dispatcher({"a"});
    EXPECT_EQ(processes_.wait_for_exit(pid, 10.0), 1) << c.modin << " " << c.modout;
    const std::string named = std::string(c.modin) == "m.in" ? c.modout : c.modin;
    EXPECT_NE(read_file(dir + kRunnerFailedFile)
                  .find("the model file \"" + named + "\" lies outside the runner directory"),
              std::string::npos)
        << read_file(dir + kRunnerFailedFile);
    EXPECT_EQ(read_file(outside), "not the runner's\n");
  }
}

TEST_F(PlantedFilesTest, DescriptionWithALineOfMegabytesLeavesAReportThatSaysWhy) {
  const std::string dir = runner_dir("a");
  const pid_t pid = start_runner("a");
  wait_for_announcement(dir);
  DescriptionHead head;
  ModelInterfaceTable description;
  description.MODINFILE = {"m.in"};
  description.TEMPLATEFILE = {"m.tpl"};
  ModelRunSetup setup;
  setup.parameter_names = {"A"};
  setup.widths = {13};
  head.counts = counts_of(description, setup);
  std::string text = format_description(head, description, setup);
  // The model input file's line (the 15th) becomes 5 MB long.
  std::size_t at = 0;
  for (int line = 0; line < 14; ++line) at = text.find('\n', at) + 1;
  text.replace(at, text.find('\n', at) - at, std::string(5 << 20, 'x'));
  write_file(dir + kDispatcherTempFile, text);
  fs::rename(dir + kDispatcherTempFile, dir + kDescriptionFile);
  EXPECT_EQ(processes_.wait_for_exit(pid, 20.0), 1);
  const std::string report = read_file(dir + kRunnerFailedFile);
  EXPECT_NE(report.find("Error reading from file \"vdispatch.rdy\""), std::string::npos)
      << report.substr(0, 200) << read_file(dir_.path() + "/a.log").substr(0, 2000);
  EXPECT_LE(report.size(), kSignalLineLength + 1);
}

TEST_F(PlantedFilesTest, RunnerDirectoryWritableByOthersIsWarnedAboutByBothSides) {
  const std::string dir = runner_dir("a");
  fs::permissions(dir, fs::perms::all);
  start_runner("a");
  wait_for_announcement(dir);
  ::testing::internal::CaptureStderr();
  start_dispatcher({"a"});
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  const std::string trimmed = dir;
  EXPECT_NE(warnings.find("kalvorin: warning: runner directory \"" + dir +
                          "\" can be written by group or others"),
            std::string::npos)
      << warnings;
  EXPECT_NE(warnings.find("kalvorin: warning: waiting up to 21 s for runners to announce "
                          "themselves in \"" + dir + "\""),
            std::string::npos)
      << warnings;
  stop_runners();
  EXPECT_NE(read_file(dir_.path() + "/a.log")
                .find("kalvorin-runner: warning: the runner directory \"" + dir_.path() +
                      "/a\" can be written by group or others"),
            std::string::npos)
      << read_file(dir_.path() + "/a.log");
}

}  // namespace
}  // namespace kalvorin::testing
