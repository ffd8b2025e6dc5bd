#include "base/stop.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "platform/console.h"
#include "platform/output.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::CapturedOutput;
using testing::TempDir;

class StopTest : public testing::ContextTest {
 protected:
  TempDir dir_;
};

TEST_F(StopTest, ErrorTextWrapsAt78ColumnsWithoutSplittingWords) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string long200 = " " + std::string(199, 'x');
  const Case cases[] = {
      // One leading blank and no other: cut at the allotment, indent 3.
      {long200, long200.substr(0, 78) + "\n   " + long200.substr(78, 75) + "\n   " +
                    long200.substr(153) + "\n"},
      // A blank is put in front; words move whole to the next line.
      {"Error in file " + std::string(60, 'a') + " near word",
       " Error in file " + std::string(60, 'a') + "\n   near word\n"},
      {"short", " short\n"},
  };
  for (const Case& c : cases) {
    CapturedOutput out(ctx.units);
    set_error_text(ctx, c.text);
    UTL_PRINT_ERROR_TEXT(ctx, 10);
    EXPECT_EQ(out.text(), c.expected);
  }
}

TEST_F(StopTest, ErrorFlagAndBlankLines) {
  CapturedOutput out(ctx.units);
  set_error_text(ctx, "Template file not found");
  UTL_PRINT_ERROR_TEXT(ctx, 10, "yes", "YES", "Yes");
  EXPECT_EQ(out.text(), "\n Error:  Template file not found\n\n");
  EXPECT_EQ(ctx.ERROR_TEXT, "Template file not found");
}

TEST_F(StopTest, StopPrintsPendingTextThenMessageAndThrows) {
  CapturedOutput out(ctx.units);
  set_error_text(ctx, "pending problem");
  EXPECT_THROW(UTL_STOP(ctx, " final word", 10), StopRequest);
  EXPECT_EQ(out.text(), " pending problem\n\n final word\n");
}

TEST_F(StopTest, BlankErrorTextPrintsNothing) {
  CapturedOutput out(ctx.units);
  set_error_text(ctx, "   ");
  UTL_PRINT_ERROR_TEXT(ctx, 10, "YES", "YES", "YES");
  EXPECT_EQ(out.text(), "");
}

TEST_F(StopTest, ProgrammerErrorGoesToTheConsoleBeforeThePendingText) {
  set_error_text(ctx, "pending");
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(UTL_PROGRAMMER_ERROR(ctx, "UTL_CASETRANS"), StopRequest);
  ctx.console.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n *** PROGRAMMING ERROR CALLING SUBROUTINE UTL_CASETRANS ***\n pending\n");
}

TEST_F(StopTest, StopWithoutUnitWritesToTheConsole) {
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(UTL_STOP(ctx, " No input file entered"), StopRequest);
  ctx.console.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n No input file entered\n");
}

TEST_F(StopTest, ContinuationIndentFollowsTheFirstWordAndBreaksAtBlanks) {
  // With the error flag the first word begins in column 2, so continuation
  // lines have 3 blanks and 75 characters.
  const std::string word(70, 'w');
  CapturedOutput out(ctx.units);
  set_error_text(ctx, "a " + word + " " + word);
  UTL_PRINT_ERROR_TEXT(ctx, 10, "YES");
  EXPECT_EQ(out.text(), " Error:  a\n   " + word + "\n   " + word + "\n");
}

TEST_F(StopTest, ErrorTextThatCannotBeWrittenGoesToTheConsoleAndStops) {
  set_error_text(ctx, "Model output file can't be read");
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(UTL_PRINT_ERROR_TEXT(ctx, 55), StopRequest);  // no file is open on unit 55
  ctx.console.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " Model output file can't be read\n");
}

// What was written to the main output file reaches the file, not only the
// buffer, before the model runs and at a stop: a run killed then (out of
// memory, a time limit) keeps it.
TEST_F(StopTest, TheMainOutputReachesTheFileAtEveryFlushPoint) {
  struct Case {
    const char* name;
    std::function<void()> flush;
  };
  const Case cases[] = {
      {"before a model run", [this] { flush_main_output(ctx); }},
      {"at a stop",
       [this] { testing::console_of_stop([this] { UTL_STOP(ctx, " stopped", IOUT); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedOutput out(ctx.units, "main.out");
    ASSERT_TRUE(ctx.units.is_open(IOUT));
    write_line(ctx, IOUT, " a table written so far");
    EXPECT_EQ(testing::read_file("main.out"), "");  // still in the buffer
    c.flush();
    EXPECT_TRUE(testing::read_file("main.out").starts_with(" a table written so far\n"));
  }
}

}  // namespace
}  // namespace kalvorin
