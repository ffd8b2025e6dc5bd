// Results read ahead: the values made ahead are taken only for the text the
// batch itself reads, and are the values (and verdict) the batch would make.
#include "parallel/result_read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "parallel/signal_files.h"
#include "platform/env.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

constexpr int kValues = 9001;  // a last line of two values

class ResultReadAheadTest : public ::testing::Test {
 protected:
  // The value lines of the result at PATH as the batch gathers them.
  std::string gathered(const std::string& path) {
    EXPECT_EQ(ctx_.units.open(20, path, FileStatus::kOld, FileAction::kRead), 0);
    int run = 0;
    std::string slots;
    EXPECT_TRUE(read_result_run(ctx_, 20, run));
    EXPECT_TRUE(gather_result_slots(ctx_, 20, kValues, slots));
    ctx_.units.close(20);
    return slots;
  }

  // Waits (for the thread, not for a time) until RUNNER's result is made.
  static bool made(ResultReadAhead& ahead, std::size_t runner) {
    for (int look = 0; look < 20000 && !ahead.ready(runner); ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ahead.ready(runner);
  }

  testing::TempDir dir_;
  SystemEnv system_;
  RunContext ctx_{system_};
};

std::vector<double> sample_values() {
  std::vector<double> values;
  for (int k = 0; k < kValues; ++k) values.push_back((k % 3 - 1) * (1.0 / 3.0 + k) * 1e-3);
  return values;
}

TEST_F(ResultReadAheadTest, ValuesMadeAheadAreTheBatchsOwnForTheSameTextOnly) {
  const std::string path = dir_.file("vrundep.rdy");
  std::string text = format_result(3, sample_values());
  // Line ends written as CR LF read as LF alone, ahead as in the batch.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
    text.insert(at, "\r");
  }
  testing::write_file(path, text);
  ResultReadAhead ahead(2, kValues);
  ahead.expect(1, path);
  ASSERT_TRUE(made(ahead, 1));
  EXPECT_FALSE(ahead.ready(0));

  const std::string slots = gathered(path);
  std::vector<double> own;
  ASSERT_TRUE(convert_result_slots(slots, kValues, own, nullptr));
  std::vector<double> taken;
  bool read = false;
  ASSERT_TRUE(ahead.take(1, slots, taken, read));
  EXPECT_TRUE(read);
  EXPECT_EQ(taken, own);
  // Taken once: the next read converts for itself.
  EXPECT_FALSE(ahead.take(1, slots, taken, read));

  // Made from another text than the batch reads: not taken.
  ahead.expect(1, path);
  ASSERT_TRUE(made(ahead, 1));
  std::string other = slots;
  other[slots.size() / 2] = '7';
  taken.clear();
  EXPECT_FALSE(ahead.take(1, other, taken, read));
  EXPECT_TRUE(taken.empty());
}

TEST_F(ResultReadAheadTest, ASpoiltResultMadeAheadKeepsItsVerdict) {
  const std::string path = dir_.file("vrundep.rdy");
  std::string text = format_result(3, sample_values());
  text.replace(11 + 1500 * 76 + 26, 24, std::string(20, ' ') + "1.x5");
  testing::write_file(path, text);
  ResultReadAhead ahead(1, kValues);
  ahead.expect(0, path);
  ASSERT_TRUE(made(ahead, 0));
  std::vector<double> taken;
  bool read = true;
  ASSERT_TRUE(ahead.take(0, gathered(path), taken, read));
  EXPECT_FALSE(read);
}

TEST_F(ResultReadAheadTest, AResultNotThereYetIsMadeOnceItAppears) {
  const std::string path = dir_.file("vrundep.rdy");
  ResultReadAhead ahead(1, kValues);
  ahead.expect(0, path);
  EXPECT_FALSE(ahead.ready(0));
  testing::write_file(dir_.file("temp_rundep"), format_result(3, sample_values()));
  ASSERT_TRUE(system_.file_rename(dir_.file("temp_rundep"), path));
  ASSERT_TRUE(made(ahead, 0));
  std::vector<double> taken;
  bool read = false;
  ASSERT_TRUE(ahead.take(0, gathered(path), taken, read));
  EXPECT_TRUE(read);
  EXPECT_EQ(taken.size(), static_cast<std::size_t>(kValues));
}

}  // namespace
}  // namespace kalvorin
