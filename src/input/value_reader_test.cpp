// Tests of what both value readers refuse and how they name the place, and
// of reading from a unit through the reader a format text selects.
#include "input/value_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "input/format_reader.h"
#include "input/list_reader.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

// A reader of `text` for a format text, as make_value_reader chooses it.
std::unique_ptr<ValueReader> reader_of_text(const std::string& format, const char* text) {
  // The match is exact here, so " (free) " would go on to parse(); the tolerance for case and
  // blanks is checked through make_value_reader further down.
  if (format == kFreeFormat) return std::make_unique<ListReader>(text);
  ReadFormat parsed;
  std::string error;
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns a pointer.
  EXPECT_TRUE(parsed.parse(format, error)) << error;
  return std::make_unique<FormatReader>(text, std::move(parsed));
}

// Each text fails at its first or second value, so the reader is asked for two values at the most
// and must end in an error with exactly the given message.
TEST(ValueReader, ValuesThatDoNotReadAreErrors) {
  struct Case {
    const char* format;
    const char* text;
    // Chooses next_integer or next_real. The pairs (I5) with false and (F5.0) with true ask for
    // the other type than the edit gives, although the text itself would convert.
    bool integer;
    const char* message;
  };
  // Columns count from 1 over the whole line. In "  1.0  abc" the first F5.0 takes columns 1-5 and
  // the second takes 6-10, which holds "  abc". In "1.0,,2.0" the commas stand in columns 4 and 5;
  // the first only ends 1.0, so the missing value is reported at column 5.
  const Case cases[] = {
      {"(2F5.0)", "  1.0  abc", false,
       "Cannot read \"  abc\" as a number in columns 6-10 on line 1 of text \"text\""},
      {"(2F5.0)", "  1.0", false,
       "The value of edit F5.0 is missing: the line ends before column 6 on line 1 of text "
       "\"text\""},
      {"(I5)", "  1.5", true,
       "Cannot read \"  1.5\" as an integer in columns 1-5 on line 1 of text \"text\""},
      {"(I5)", "    1", false,
       "Format (I5) gives the integer edit I5 for a real value in columns 1-5 on line 1 of text "
       "\"text\""},
      {"(F5.0)", "    1", true,
       "Format (F5.0) gives the real edit F5.0 for an integer value in columns 1-5 on line 1 of "
       "text \"text\""},
      {"(F6.0)", " 1e999", false,
       "Cannot read \" 1e999\" as a number in columns 1-6 on line 1 of text \"text\""},
      {"(FREE)", "1.0 abc", false, "Cannot read \"abc\" as a number on line 1 of text \"text\""},
      {"(FREE)", "1.0\n1.0.0", false,
       "Cannot read \"1.0.0\" as a number on line 2 of text \"text\""},
      {"(FREE)", "4 4.0", true, "Cannot read \"4.0\" as an integer on line 1 of text \"text\""},
      {"(FREE)", "1.0,,2.0", false,
       "Missing value before a comma in column 5 on line 1 of text \"text\""},
      {"(FREE)", ",2.0", false,
       "Missing value before a comma in column 1 on line 1 of text \"text\""},
      {"(FREE)", "1.0 2*", false,
       "Missing value after the repeat count \"2*\" on line 1 of text \"text\""},
      {"(FREE)", "1.0 0*5", false, "Bad repeat count in \"0*5\" on line 1 of text \"text\""},
      {"(FREE)", "1.0 x*5", false, "Bad repeat count in \"x*5\" on line 1 of text \"text\""},
      {"(FREE)", "1.0 '2.0'", false,
       "Cannot read \"'2.0'\" as a number on line 1 of text \"text\""},
      // An exponent needs its letter in free form: a date is no number.
      {"(FREE)", "1.0 2023-05", false,
       "Cannot read \"2023-05\" as a number on line 1 of text \"text\""},
      {"(FREE)", "1.0 1e400", false,
       "Cannot read \"1e400\" as a number on line 1 of text \"text\""},
      {"(FREE)", "1 99999999999999999999", true,
       "Cannot read \"99999999999999999999\" as an integer on line 1 of text \"text\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.text);
    std::unique_ptr<ValueReader> reader = reader_of_text(c.format, c.text);
    reader->begin();
    ReadOutcome outcome = ReadOutcome::kOk;
    // Stops at the first failure, so that message() still describes it. Two good values would
    // leave kOk and fail the check below.
    for (int i = 0; i < 2 && outcome == ReadOutcome::kOk; ++i) {
      long long integer = 0;
      double real = 0;
      outcome = c.integer ? reader->next_integer(integer) : reader->next_real(real);
    }
    EXPECT_EQ(outcome, ReadOutcome::kError);
    EXPECT_EQ(reader->message(), c.message);
    // The problem is the message without the place that closes it.
    const std::string message = c.message;
    // rfind takes the last " on line ", so the columns before it stay part of the problem.
    EXPECT_EQ(reader->problem(), message.substr(0, message.rfind(" on line ")));
  }
}

class ValueReaderOnUnit : public ::testing::Test {
 protected:
  // The units of a context of the test's own.
  SystemEnv env;
  // Must stay below env: members are built in the order of declaration, and the context is built
  // from env.
  RunContext ctx{env};
};

TEST_F(ValueReaderOnUnit, ReadsFromTheUnitsNextLineAndNamesTheFile) {
  kalvorin::testing::TempDir dir;
  kalvorin::testing::write_file("values.dat", "header\n  1.0  2.0\n  3.0  x.0\n");
  ASSERT_EQ(ctx.units.open(20, "values.dat", FileStatus::kOld, FileAction::kRead), 0);
  std::string header;
  ASSERT_EQ(ctx.units.read_line(20, header, 2000), ReadStatus::kOk);
  std::string error;
  std::unique_ptr<ValueReader> reader = make_value_reader(ctx, 20, "(2F5.0)", error);
  ASSERT_TRUE(reader) << error;
  // The size of the vector is the number of values asked for, here one line of (2F5.0).
  std::vector<double> values(2);
  std::size_t count = 0;
  ASSERT_EQ(read_reals(*reader, values, count), ReadOutcome::kOk);
  EXPECT_EQ(values, (std::vector<double>{1, 2}));
  EXPECT_EQ(read_reals(*reader, values, count), ReadOutcome::kError);
  EXPECT_EQ(reader->message(),
            "Cannot read \"  x.0\" as a number in columns 6-10 on line 3 of file \"values.dat\"");
  EXPECT_EQ(reader->problem(), "Cannot read \"  x.0\" as a number in columns 6-10");
  ctx.units.close(20);
  // A refusal is a null pointer, which is why the other calls test the pointer before they use it.
  EXPECT_FALSE(make_value_reader(ctx, 20, "(F5)", error));
  // "(FREE)" in any case selects free-form reading.
  kalvorin::testing::write_file("free.dat", "1,2\n");
  ASSERT_EQ(ctx.units.open(20, "free.dat", FileStatus::kOld, FileAction::kRead), 0);
  reader = make_value_reader(ctx, 20, " (free) ", error);
  ASSERT_TRUE(reader);
  ASSERT_EQ(read_reals(*reader, values, count), ReadOutcome::kOk);
  EXPECT_EQ(values, (std::vector<double>{1, 2}));
  ctx.units.close(20);
}

TEST_F(ValueReaderOnUnit, EndOfFileNamesTheFileAndLastLine) {
  kalvorin::testing::TempDir dir;
  // A long line is read whole, not cut.
  std::string long_line;
  // 5000 times four characters makes a line of 20000, ten times kInputLineLength.
  for (int i = 0; i < 5000; ++i) long_line += " 1.0";
  // The "\r\n" after "2 3" checks that the carriage return does not become part of the number 3.
  kalvorin::testing::write_file("d.dat", "2 3\r\n" + long_line + "\n7\n");
  ASSERT_EQ(ctx.units.open(21, "d.dat", FileStatus::kOld, FileAction::kRead), 0);
  ListReader reader(ctx, 21);
  std::vector<double> pair(2);
  std::size_t count = 0;
  ASSERT_EQ(read_reals(reader, pair, count), ReadOutcome::kOk);
  EXPECT_EQ(pair, (std::vector<double>{2, 3}));
  std::vector<double> row(5001);
  ASSERT_EQ(read_reals(reader, row, count), ReadOutcome::kOk);
  EXPECT_EQ(row[4999], 1.0);
  EXPECT_EQ(row[5000], 7.0);
  // The 7 was the last value, so this is kEnd and not kError.
  EXPECT_EQ(read_reals(reader, pair, count), ReadOutcome::kEnd);
  EXPECT_EQ(reader.message(), "End of file \"d.dat\" reached after line 3");
  EXPECT_EQ(reader.problem(), reader.message());  // it names its place in its own way
  ctx.units.close(21);
}

}  // namespace
}  // namespace kalvorin
