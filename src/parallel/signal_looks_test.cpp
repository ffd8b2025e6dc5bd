// Looks for the runners' signal files: which answers are kept, and when
// the file system is asked again.
#include "parallel/signal_looks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_env.h"
#include "test_util.h"

namespace kalvorin {
namespace {

// A watcher whose reports the test writes.
struct ScriptedWatcher final : DirWatcher {
  std::vector<bool> watchable;        // per directory added, in order
  std::vector<char>* next = nullptr;  // changes of the next look
  bool* lose = nullptr;
  std::size_t added = 0;
  bool add(const std::string& /*directory*/) override {
    return added < watchable.size() && watchable[added++];
  }
  bool take_changes(std::vector<char>& changed) override {
    changed = *next;
    next->assign(next->size(), 0);
    const bool lost = *lose;
    *lose = false;
    return lost;
  }
  bool wait_for_change(long /*milliseconds*/) override { return true; }
};

// Counts the file system's answers by name.
class CountingEnv : public testing::FakeEnv {
 public:
  std::vector<bool> watchable;
  bool give_watcher = true;
  std::vector<char> changes;
  bool lose = false;
  std::vector<std::string> asked;

  std::unique_ptr<DirWatcher> dir_watcher() override {
    if (!give_watcher) return nullptr;
    auto watcher = std::make_unique<ScriptedWatcher>();
    watcher->watchable = watchable;
    watcher->next = &changes;
    watcher->lose = &lose;
    return watcher;
  }
  bool file_exists(const std::string& name) override {
    asked.push_back(name);
    return FakeEnv::file_exists(name);
  }
  FileInquiry inquire(const std::string& name) override {
    asked.push_back(name);
    return FakeEnv::inquire(name);
  }
};

class SignalLooksTest : public ::testing::Test {
 protected:
  SignalLooksTest() {
    for (const char* name : {"r1", "r2"}) {
      RunnerRow row;
      row.RUNNERDIR = dir_.file(name) + "/";
      std::filesystem::create_directory(dir_.file(name));
      runners_.push_back(row);
    }
    env_.watchable = {true, true};
    env_.changes.assign(2, 0);
  }

  // How many of one round of looks (result and stop file of both runners)
  // reached the file system.
  std::size_t round(SignalLooks& looks) {
    env_.asked.clear();
    looks.refresh();
    for (std::size_t i = 0; i < runners_.size(); ++i) {
      EXPECT_EQ(looks.inquire(i, kResultFile), FileInquiry::kAbsent);
      EXPECT_FALSE(looks.exists(i, kRunnerStoppedFile));
    }
    return env_.asked.size();
  }

  testing::TempDir dir_;
  CountingEnv env_;
  std::vector<RunnerRow> runners_;
};

TEST_F(SignalLooksTest, WithoutAWatcherEveryLookAsksTheFileSystem) {
  env_.give_watcher = false;
  SignalLooks looks(env_, runners_);
  EXPECT_EQ(round(looks), 4U);
  EXPECT_EQ(round(looks), 4U);
}

TEST_F(SignalLooksTest, AbsenceIsKeptUntilItsDirectoryChanges) {
  SignalLooks looks(env_, runners_);
  EXPECT_EQ(round(looks), 4U);
  EXPECT_EQ(round(looks), 0U);
  env_.changes = {0, 1};
  EXPECT_EQ(round(looks), 2U);
  EXPECT_EQ(env_.asked[0], runners_[1].path(kResultFile));
  EXPECT_EQ(round(looks), 0U);
}

TEST_F(SignalLooksTest, LostEventsAndTheSecondsPaceAskEverythingAgain) {
  SignalLooks looks(env_, runners_);
  EXPECT_EQ(round(looks), 4U);
  env_.lose = true;
  EXPECT_EQ(round(looks), 4U);
  EXPECT_EQ(round(looks), 0U);
  env_.advance(0.999);
  EXPECT_EQ(round(looks), 0U);
  env_.advance(0.002);
  EXPECT_EQ(round(looks), 4U);
}

TEST_F(SignalLooksTest, DirectoryThatCannotBeWatchedIsAlwaysAsked) {
  env_.watchable = {false, true};
  SignalLooks looks(env_, runners_);
  EXPECT_EQ(round(looks), 4U);
  EXPECT_EQ(round(looks), 2U);
}

TEST_F(SignalLooksTest, FilesThatAreThereOrCannotBeAskedAreAskedAgain) {
  SignalLooks looks(env_, runners_);
  std::ofstream(runners_[0].path(kResultFile)) << "1\n";
  std::filesystem::remove(dir_.file("r2"));
  for (int look = 0; look < 2; ++look) {
    env_.asked.clear();
    looks.refresh();
    EXPECT_EQ(looks.inquire(0, kResultFile), FileInquiry::kPresent);
    EXPECT_EQ(looks.inquire(1, kResultFile), FileInquiry::kFailed);
    EXPECT_EQ(env_.asked.size(), 2U);
  }
  // The answer of one kind of look is not taken for the other's.
  env_.asked.clear();
  EXPECT_FALSE(looks.exists(1, kResultFile));
  EXPECT_EQ(env_.asked.size(), 1U);
}

}  // namespace
}  // namespace kalvorin
