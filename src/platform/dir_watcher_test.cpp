// The system's directory watcher on real directories: the changes it
// reports, and what it reports when it can no longer be trusted.
#include "platform/dir_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"

namespace kalvorin {
namespace {

namespace fs = std::filesystem;

class DirWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    watcher_ = make_dir_watcher();
    if (watcher_ == nullptr) GTEST_SKIP() << "no directory watcher on this system";
    for (const char* name : {"a", "b"}) {
      fs::create_directory(dir_.file(name));
      ASSERT_TRUE(watcher_->add(dir_.file(name) + "/"));
    }
  }

  // The flags of one look, as "ab" letters of the changed directories.
  std::string changes(bool* lost = nullptr) {
    std::vector<char> changed;
    const bool overflow = watcher_->take_changes(changed);
    if (lost != nullptr) *lost = overflow;
    std::string names;
    for (std::size_t i = 0; i < changed.size(); ++i) {
      if (changed[i] != 0) names += static_cast<char>('a' + i);
    }
    return names;
  }

  void write(const std::string& name, const std::string& text = "x") {
    std::ofstream(dir_.file(name)) << text;
  }

  testing::TempDir dir_;
  std::unique_ptr<DirWatcher> watcher_;
};

TEST_F(DirWatcherTest, EachKindOfChangeMarksItsDirectoryOnceAndNoOther) {
  EXPECT_EQ(changes(), "");
  write("a/vrundep.rdy");
  EXPECT_EQ(changes(), "a");
  EXPECT_EQ(changes(), "");
  fs::rename(dir_.file("a/vrundep.rdy"), dir_.file("b/vrundep.rdy"));
  EXPECT_EQ(changes(), "ab");
  fs::remove(dir_.file("b/vrundep.rdy"));
  EXPECT_EQ(changes(), "b");
  fs::permissions(dir_.file("b"), fs::perms::owner_all);
  EXPECT_EQ(changes(), "b");
  // Writing into a file that is there changes no answer of an inquiry.
  write("a/vrunfail.fin");
  EXPECT_EQ(changes(), "a");
  std::ofstream(dir_.file("a/vrunfail.fin"), std::ios::app) << "more";
  EXPECT_EQ(changes(), "");
}

// A wait ends on a change already made, or one made while it waits, and
// lasts its time when nothing happens; writes into a file do not end it.
TEST_F(DirWatcherTest, WaitEndsOnAChangeAndOnlyOnOne) {
  EXPECT_FALSE(watcher_->wait_for_change(1));
  write("a/temp_rundep");
  fs::rename(dir_.file("a/temp_rundep"), dir_.file("a/vrundep.rdy"));
  EXPECT_TRUE(watcher_->wait_for_change(60000));  // the change is there: no wait
  EXPECT_EQ(changes(), "a");
  EXPECT_FALSE(watcher_->wait_for_change(1));
  std::ofstream(dir_.file("a/vrundep.rdy"), std::ios::app) << "more";
  EXPECT_FALSE(watcher_->wait_for_change(1));
  std::thread sender([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fs::rename(dir_.file("a/vrundep.rdy"), dir_.file("b/vdispar.rdy"));
  });
  EXPECT_TRUE(watcher_->wait_for_change(60000));
  sender.join();
  EXPECT_NE(changes(), "");
}

// A directory that cannot be watched may change at any time: every wait
// says so, after its time.
TEST_F(DirWatcherTest, WaitOnADirectoryThatCannotBeWatchedReportsAChange) {
  EXPECT_FALSE(watcher_->add(dir_.file("missing") + "/"));
  EXPECT_TRUE(watcher_->wait_for_change(1));
}

TEST_F(DirWatcherTest, DirectoryRemovedOrReplacedCountsAsChangedFromThenOn) {
  fs::rename(dir_.file("a"), dir_.file("a.old"));
  fs::create_directory(dir_.file("a"));
  fs::remove_all(dir_.file("b"));
  EXPECT_EQ(changes(), "ab");
  EXPECT_EQ(changes(), "ab");
}

TEST_F(DirWatcherTest, DirectoryThatCannotBeWatchedCountsAsChangedAtEveryLook) {
  EXPECT_FALSE(watcher_->add(dir_.file("missing") + "/"));
  EXPECT_EQ(changes(), "c");
  EXPECT_EQ(changes(), "c");
}

TEST_F(DirWatcherTest, LostEventsMarkEveryDirectory) {
  std::ifstream limit_file("/proc/sys/fs/inotify/max_queued_events");
  long limit = 0;
  if (!(limit_file >> limit) || limit > 100000) GTEST_SKIP() << "queue too long to fill";
  // Each rename is two events.
  write("a/f");
  for (long k = 0; k <= limit / 2 + 1; ++k) {
    fs::rename(dir_.file(k % 2 ? "a/g" : "a/f"), dir_.file(k % 2 ? "a/f" : "a/g"));
  }
  bool lost = false;
  EXPECT_EQ(changes(&lost), "ab");
  EXPECT_TRUE(lost);
  EXPECT_EQ(changes(&lost), "");
  EXPECT_FALSE(lost);
}

}  // namespace
}  // namespace kalvorin
