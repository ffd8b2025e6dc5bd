// Pauses, deletions and the write-then-rename step of the signal files.
#include "parallel/signal_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_env.h"
#include "test_util.h"

namespace kalvorin {
namespace {

// The tests run the helpers and then check the files left on disk and the pauses that env_ lists
// in sleeps, in milliseconds. Counting those pauses shows how often a helper tried again.
class SignalIoTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset_program_state(); }
  void TearDown() override { testing::reset_program_state(); }
  testing::TempDir dir_;
  testing::FakeEnv env_;
};

TEST_F(SignalIoTest, PauseIsRoundedToWholeMillisecondsHalvesAwayFromZero) {
  struct Case {
    double seconds;
    std::vector<long> slept;
  };
  // 0.0625 s is 62.5 ms and exact in binary, so it is a true half and goes up to 63. 0.0004 s
  // still asks for a pause, of 0 ms, while the negative time asks for none.
  const Case cases[] = {
      {0.001, {1}}, {1.0, {1000}}, {0.0625, {63}}, {0.0004, {0}}, {-0.0625, {}},
  };
  for (const Case& c : cases) {
    env_.sleeps.clear();
    UTL_SLEEP(c.seconds);
    EXPECT_EQ(env_.sleeps, c.slept) << c.seconds;
  }
}

TEST_F(SignalIoTest, DeletionSucceedsForAFileAndForNoFile) {
  testing::write_file("x.rdy", "");
  EXPECT_EQ(PLL_DELETE_FILE(30, "x.rdy"), 0);
  EXPECT_FALSE(std::filesystem::exists("x.rdy"));
  EXPECT_EQ(PLL_DELETE_FILE(30, "x.rdy"), 0);
  EXPECT_TRUE(env_.sleeps.empty());
}

TEST_F(SignalIoTest, WrittenFileAppearsWholeUnderItsNameAndReplacesAnOldOne) {
  // The old text is longer than the new one, so a leftover tail would show in the comparison.
  testing::write_file("vdispar.rdy", "old and longer\n");
  ASSERT_EQ(write_temporary("v_temp.rdy", "new\n"), TempWrite::kDone);
  EXPECT_TRUE(rename_into_place("v_temp.rdy", "vdispar.rdy"));
  EXPECT_EQ(testing::read_file("vdispar.rdy"), "new\n");
  EXPECT_FALSE(std::filesystem::exists("v_temp.rdy"));
  // A directory that is not there: the open fails after its attempts.
  env_.sleeps.clear();
  EXPECT_EQ(write_temporary("missing/v_temp.rdy", "x\n", 3), TempWrite::kNotOpened);
  // Three attempts have two pauses between them and none after the last.
  EXPECT_EQ(env_.sleeps.size(), 2u);
}

}  // namespace
}  // namespace kalvorin
