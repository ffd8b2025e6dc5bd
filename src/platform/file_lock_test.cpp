#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "test_util.h"

namespace kalvorin {
namespace {

namespace fs = std::filesystem;

// Two locks in one process stand for two jobs: each opens the file anew,
// and the system keeps their locks apart.
TEST(FileLockTest, OneHolderAtATimeAndTheFileGoesWithTheLock) {
  testing::TempDir dir;
  FileLock first, second;
  EXPECT_EQ(first.take("job.lock"), FileLock::Result::kTaken);
  EXPECT_TRUE(fs::exists("job.lock"));
  EXPECT_EQ(second.take("job.lock"), FileLock::Result::kHeldElsewhere);
  first.release();
  EXPECT_FALSE(fs::exists("job.lock"));
  EXPECT_EQ(second.take("job.lock"), FileLock::Result::kTaken);
  {
    // A lock file left behind by a job that has ended holds nothing.
    FileLock ended;
    second.release();
    testing::write_file("job.lock", "");
    EXPECT_EQ(ended.take("job.lock"), FileLock::Result::kTaken);
  }
  EXPECT_FALSE(fs::exists("job.lock"));
}

TEST(FileLockTest, NeverThroughALinkNorOnADirectory) {
  testing::TempDir dir;
  testing::write_file("target", "a user's file\n");
  fs::create_symlink("target", "link.lock");
  fs::create_directory("dir.lock");
  FileLock lock;
  EXPECT_EQ(lock.take("link.lock"), FileLock::Result::kFailed);
  EXPECT_EQ(lock.error(), ELOOP);
  EXPECT_EQ(lock.take("dir.lock"), FileLock::Result::kFailed);
  EXPECT_EQ(lock.error(), EISDIR);
  lock.release();
  EXPECT_EQ(testing::read_file("target"), "a user's file\n");
  EXPECT_TRUE(fs::is_directory("dir.lock"));
}

}  // namespace
}  // namespace kalvorin
