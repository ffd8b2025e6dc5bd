// Tests of free-form reading: separators, lines, repeat counts, the slash,
// and the values and lines that must be refused.
#include "input/list_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

TEST(ListReader, SeparatorsLinesAndRepeats) {
  struct Case {
    const char* text;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"1.0 2.0,3.0\t4.0", {1, 2, 3, 4}},
      {"  1.0 ,  2.0 , 3", {1, 2, 3}},
      // Values run over lines; empty lines and a comma at a line end are no values.
      {"1.0,\n\n   \n2.0\n,3.0", {1, 2, 3}},
      {"3*1.5 2*-2 4", {1.5, 1.5, 1.5, -2, -2, 4}},
      {"1.5D+03 -.5 +7. 1e-3 2.5-2", {1500, -0.5, 7, 0.001, 0.025}},
      // Values past those wanted are passed over with the rest of the line.
      {"1 2 3 4 5", {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ListReader reader(c.text);
    std::vector<double> values(c.expected.size(), -999.0);
    std::size_t count = 0;
    ASSERT_EQ(read_reals(reader, values, count), ReadOutcome::kOk) << reader.message();
    EXPECT_EQ(count, c.expected.size());
    EXPECT_EQ(values, c.expected);
  }
}

TEST(ListReader, SlashEndsTheRead) {
  ListReader reader("1.0 2.0 / 3.0\n4.0 5.0");
  std::vector<double> values(4, -1.0);
  std::size_t count = 0;
  ASSERT_EQ(read_reals(reader, values, count), ReadOutcome::kOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(values, (std::vector<double>{1, 2, -1, -1}));
  // The next read starts on the next line.
  ASSERT_EQ(read_reals(reader, std::span<double>(values).first(2), count), ReadOutcome::kOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(values[0], 4.0);
  EXPECT_EQ(values[1], 5.0);
}

TEST(ListReader, IntegersAndRealsInOneRead) {
  ListReader reader("1 4.0 9\n 2.5E1");
  reader.begin();
  long long first = 0, second = 0;
  double a = 0, b = 0;
  ASSERT_EQ(reader.next_integer(first), ReadOutcome::kOk);
  ASSERT_EQ(reader.next_real(a), ReadOutcome::kOk);
  ASSERT_EQ(reader.next_integer(second), ReadOutcome::kOk);
  ASSERT_EQ(reader.next_real(b), ReadOutcome::kOk);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(a, 4.0);
  EXPECT_EQ(second, 9);
  EXPECT_EQ(b, 25.0);
  EXPECT_EQ(reader.line_number(), 2);
}

TEST(ListReader, RefusedValues) {
  struct Case {
    const char* text;
    bool integer;
    const char* message;
  };
  const Case cases[] = {
      {"1.0 abc", false, "Cannot read \"abc\" as a number on line 1 of text \"text\""},
      {"1.0\n1.0.0", false, "Cannot read \"1.0.0\" as a number on line 2 of text \"text\""},
      {"4 4.0", true, "Cannot read \"4.0\" as an integer on line 1 of text \"text\""},
      {"1.0,,2.0", false, "Missing value before a comma in column 5 on line 1 of text \"text\""},
      {",2.0", false, "Missing value before a comma in column 1 on line 1 of text \"text\""},
      {"1.0 2*", false,
       "Missing value after the repeat count \"2*\" on line 1 of text \"text\""},
      {"1.0 0*5", false, "Bad repeat count in \"0*5\" on line 1 of text \"text\""},
      {"1.0 x*5", false, "Bad repeat count in \"x*5\" on line 1 of text \"text\""},
      {"1.0 '2.0'", false, "Cannot read \"'2.0'\" as a number on line 1 of text \"text\""},
      {"1.0 1e400", false, "Cannot read \"1e400\" as a number on line 1 of text \"text\""},
      {"1 99999999999999999999", true,
       "Cannot read \"99999999999999999999\" as an integer on line 1 of text \"text\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ListReader reader(c.text);
    reader.begin();
    ReadOutcome outcome = ReadOutcome::kOk;
    for (int i = 0; i < 2 && outcome == ReadOutcome::kOk; ++i) {
      long long integer = 0;
      double real = 0;
      outcome = c.integer ? reader.next_integer(integer) : reader.next_real(real);
    }
    EXPECT_EQ(outcome, ReadOutcome::kError);
    EXPECT_EQ(reader.message(), c.message);
  }
}

class ListReaderOnUnit : public ::testing::Test {
 protected:
  void SetUp() override { kalvorin::testing::reset_program_state(); }
  void TearDown() override { kalvorin::testing::reset_program_state(); }
};

TEST_F(ListReaderOnUnit, EndOfFileNamesTheFileAndLastLine) {
  kalvorin::testing::TempDir dir;
  // A long line is read whole, not cut.
  std::string long_line;
  for (int i = 0; i < 5000; ++i) long_line += " 1.0";
  kalvorin::testing::write_file("d.dat", "2 3\r\n" + long_line + "\n7\n");
  ASSERT_EQ(unit_open(21, "d.dat", FileStatus::kOld, FileAction::kRead), 0);
  ListReader reader(21);
  std::vector<double> pair(2);
  std::size_t count = 0;
  ASSERT_EQ(read_reals(reader, pair, count), ReadOutcome::kOk);
  EXPECT_EQ(pair, (std::vector<double>{2, 3}));
  std::vector<double> row(5001);
  ASSERT_EQ(read_reals(reader, row, count), ReadOutcome::kOk);
  EXPECT_EQ(row[4999], 1.0);
  EXPECT_EQ(row[5000], 7.0);
  EXPECT_EQ(read_reals(reader, pair, count), ReadOutcome::kEnd);
  EXPECT_EQ(reader.message(), "End of file \"d.dat\" reached after line 3");
  unit_close(21);
}

}  // namespace
}  // namespace kalvorin
