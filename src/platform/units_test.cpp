// Line reading of the unit table: line ends, cutting, stepping back.
#include "platform/units.h"
#include "platform/command.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace kalvorin {
namespace {

TEST(UnitsTest, LinesAreReadCutAndReadAgainAfterAStepBack) {
  testing::reset_program_state();
  testing::TempDir dir;
  testing::write_file("f.txt", "one\r\n\nabcdefgh\nlast");
  ASSERT_EQ(unit_open(20, "f.txt", FileStatus::kOld, FileAction::kRead), 0);
  std::string line;
  struct Step {
    bool backspace_first;
    ReadStatus status;
    const char* line;
    long number;
  };
  const Step steps[] = {
      {false, ReadStatus::kOk, "one", 1},   {false, ReadStatus::kOk, "", 2},
      {false, ReadStatus::kOk, "abcde", 3}, {true, ReadStatus::kOk, "abcde", 3},
      {false, ReadStatus::kOk, "last", 4},  {false, ReadStatus::kEnd, "", 4},
  };
  for (const Step& step : steps) {
    if (step.backspace_first) {
      ASSERT_TRUE(unit_backspace(20));
    }
    EXPECT_EQ(unit_read_line(20, line, 5), step.status);
    EXPECT_EQ(line, step.line);
    EXPECT_EQ(unit_line_number(20), step.number);
  }
  unit_close(20);
  testing::reset_program_state();
}

}  // namespace
}  // namespace kalvorin

namespace kalvorin {
namespace {

TEST(UnitsTest, CommandsDoNotInheritOpenUnits) {
  testing::TempDir dir;
  ASSERT_EQ(unit_open(20, "held_open.txt", FileStatus::kReplace, FileAction::kWrite), 0);
  ASSERT_EQ(unit_open(21, "held_open.txt", FileStatus::kOld, FileAction::kRead), 0);
  // The shell lists the files it holds open; ours must not be among them.
  run_command("ls -l /proc/$$/fd > fds.txt 2>&1");
  std::string fds = testing::read_file("fds.txt");
  EXPECT_FALSE(fds.empty());
  EXPECT_EQ(fds.find("held_open.txt"), std::string::npos) << fds;
  unit_close(21);
  unit_close(20);
}

}  // namespace
}  // namespace kalvorin
