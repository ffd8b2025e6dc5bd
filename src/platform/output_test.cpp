// Blocked lines reach their unit whole and in order across block
// boundaries, and the console line by line.
#include "platform/output.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

TEST(BlockedLines, FileAndConsole) {
  testing::TempDir dir;
  Console console;
  UnitTable units(console);
  ASSERT_EQ(units.open(20, "lines.txt", FileStatus::kReplace, FileAction::kWrite), 0);
  std::string expected;
  {
    BlockedLines out(units, 20);
    // More than two blocks of lines of 100 characters.
    for (int n = 0; n < 25000; ++n) {
      std::string line = std::to_string(n);
      line.append(100 - line.size(), '.');
      out.line() += line;
      out.end_line();
      expected += line + "\n";
    }
    out.line() += "last";
    out.end_line();
    expected += "last\n";
    EXPECT_TRUE(out.flush());
  }
  units.close(20);
  EXPECT_EQ(testing::read_file("lines.txt"), expected);

  ::testing::internal::CaptureStdout();
  {
    BlockedLines to_console(units, 0);
    to_console.line() += " one";
    to_console.end_line();
    to_console.end_line();
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " one\n\n");
}

}  // namespace
}  // namespace kalvorin
