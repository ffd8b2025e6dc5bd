// Tests of the problem part of the value readers' messages: the message
// without the place that closes it, for readers that name the place
// themselves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "input/format_reader.h"
#include "input/list_reader.h"
#include "input/value_reader.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

// Checks that after a failed read problem() holds the text of message() with its closing line and
// source cut off, or the whole text where that closing is not there. One test runs a table of
// texts through readers built here by format; the other goes through a unit, make_value_reader and
// read_reals. Both read good values first, so that the failure comes in the middle of a read
// operation.
std::unique_ptr<ValueReader> reader_of(const std::string& format, const char* text) {
  // Compared exactly, so the table has to spell the free format in capitals and without blanks
  // around it.
  if (format == kFreeFormat) return std::make_unique<ListReader>(text);
  ReadFormat parsed;
  std::string error;
  EXPECT_TRUE(parsed.parse(format, error)) << error;
  return std::make_unique<FormatReader>(text, std::move(parsed));
}

TEST(ReadProblem, MessageWithoutItsPlace) {
  struct Case {
    const char* format;
    const char* text;
    ReadOutcome outcome;
    const char* problem;
    const char* message;
  };
  const Case cases[] = {
      {"(FREE)", "1.0\nabc", ReadOutcome::kError, "Cannot read \"abc\" as a number",
       "Cannot read \"abc\" as a number on line 2 of text \"text\""},
      {"(FREE)", "1.0,,2", ReadOutcome::kError, "Missing value before a comma in column 5",
       "Missing value before a comma in column 5 on line 1 of text \"text\""},
      {"(2F5.0)", "  1.0  abc", ReadOutcome::kError,
       "Cannot read \"  abc\" as a number in columns 6-10",
       "Cannot read \"  abc\" as a number in columns 6-10 on line 1 of text \"text\""},
      // The end of the text names its place in its own way: nothing to cut.
      {"(FREE)", "1.0", ReadOutcome::kEnd, "End of text \"text\" reached after line 1",
       "End of text \"text\" reached after line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.text);
    std::unique_ptr<ValueReader> reader = reader_of(c.format, c.text);
    reader->begin();
    double value = 0.0;
    ASSERT_EQ(reader->next_real(value), ReadOutcome::kOk) << reader->message();
    EXPECT_EQ(reader->next_real(value), c.outcome);
    EXPECT_EQ(reader->message(), c.message);
    EXPECT_EQ(reader->problem(), c.problem);
  }
}

TEST(ReadProblem, ReaderOfAUnitCutsTheFilePlace) {
  testing::reset_program_state();
  {
    testing::TempDir dir;
    testing::write_file("v.dat", "1 2\n3 x\n");
    ASSERT_EQ(unit_open(21, "v.dat", FileStatus::kOld, FileAction::kRead), 0);
    std::string error;
    std::unique_ptr<ValueReader> reader = make_value_reader(21, "(FREE)", error);
    ASSERT_NE(reader, nullptr) << error;
    double values[4] = {};
    std::size_t count = 0;
    EXPECT_EQ(read_reals(*reader, values, count), ReadOutcome::kError);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(reader->message(), "Cannot read \"x\" as a number on line 2 of file \"v.dat\"");
    EXPECT_EQ(reader->problem(), "Cannot read \"x\" as a number");
  }
  testing::reset_program_state();
}

}  // namespace
}  // namespace kalvorin
