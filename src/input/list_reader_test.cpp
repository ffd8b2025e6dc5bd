// Tests of free-form reading: separators, lines, repeat counts, the slash,
// and the values and lines that must be refused.
#include "input/list_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
      {"1.5D+03 -.5 +7. 1e-3", {1500, -0.5, 7, 0.001}},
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

TEST(ListReader, Texts) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"k1 K2,k3\n\n  obs_4", {"k1", "K2", "k3", "obs_4"}},
      // Quotes hold separators; a doubled quote stands for one.
      {"'head 1' \"a,b\" 'it''s' x", {"head 1", "a,b", "it's", "x"}},
      // A repeat count copies a text; a star after a letter belongs to the name.
      {"2*h1 a*b", {"h1", "h1", "a*b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ListReader reader(c.text);
    reader.begin();
    for (const std::string& want : c.expected) {
      std::string got;
      ASSERT_EQ(reader.next_text(got), ReadOutcome::kOk) << reader.message();
      EXPECT_EQ(got, want);
    }
  }
}

TEST(ListReader, TextsThatDoNotRead) {
  struct Case {
    const char* text;
    ReadOutcome outcome;
    const char* message;
  };
  const Case cases[] = {
      {"a\n 'open", ReadOutcome::kError, "Unmatched quote in column 2 on line 2 of text \"t\""},
      {"a", ReadOutcome::kEnd, "End of text \"t\" reached after line 1"},
      {"a , , b", ReadOutcome::kError,
       "Missing value before a comma in column 5 on line 1 of text \"t\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ListReader reader(c.text, "t");
    reader.begin();
    std::string got;
    ASSERT_EQ(reader.next_text(got), ReadOutcome::kOk);
    EXPECT_EQ(reader.next_text(got), c.outcome);
    EXPECT_EQ(reader.message(), c.message);
  }
}

}  // namespace
}  // namespace kalvorin
