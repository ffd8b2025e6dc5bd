// Tests of the fixed-field reading formats: parsing, the column rules of the
// edits, the next line when a format is used up, and the refusals.
#include "input/format_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalvorin {
namespace {

ReadFormat parsed(const std::string& text) {
  ReadFormat format;
  std::string error;
  EXPECT_TRUE(format.parse(text, error)) << error;
  return format;
}

// Reads `count` reals in one read operation; the outcome of the first value
// that did not read, or kOk.
ReadOutcome read_values(ValueReader& reader, std::size_t count, std::vector<double>& values) {
  values.assign(count, -999.0);
  std::size_t given = 0;
  return read_reals(reader, values, given);
}

// Expected values worked out by the rules of a Fortran formatted read (and
// checked against one).
TEST(FormatReader, FieldsByColumns) {
  struct Case {
    const char* format;
    const char* text;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"(3F5.0)", "  1.5 -2.0  3e2", {1.5, -2.0, 300.0}},
      // No point: d implied decimals, also before an exponent.
      {"(F5.2,F6.1,F8.3)", "12345  15E1    -250", {123.45, 15.0, -0.25}},
      // A field of blanks reads 0; blanks inside a field are ignored.
      {"(2F5.0)", "     1 2 3", {0.0, 123.0}},
      {"(2X,F5.2,F10.0)", "  12345     1.5E2", {123.45, 150.0}},
      // A scale factor divides values without exponent only.
      {"(1X,2PF6.0,F10.1)", "  12345     1.5E2", {123.45, 150.0}},
      {"(-1P,F4.0)", "12.5", {125.0}},
      {"(F5.0,T3,F3.0,TL2,F2.0,TR1,F1.0)", "  12345 7", {123.0, 123.0, 23.0, 5.0}},
      {"(3E20.12)",
       "  0.123456789012E+01 -0.5D-03           2.5+10",
       {1.23456789012, -0.0005, 2.5e10}},
      {"(5G15.7)", "       1.234568 -0.5000000E-10", {1.234568, -5e-11}},
      {"(1X,2ES12.4,EN8.2)", "   1.2345E+02 -6.0000E-05   3.5E3", {123.45, -6e-5, 3500.0}},
      // Implied decimals bring a value that would overflow by its digits
      // alone back into range.
      {"(F12.3,2PE12.4)", "  633639D303  -3950E+306", {6.33639e305, -3.95e305}},
      // A field cut short by the end of the line reads what is there.
      {"(F10.0)", "   4.25", {4.25}},
      // Blanks and lower case in the format.
      {"( 2 f 4 . 1 )", " 1.5 2.5", {1.5, 2.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    FormatReader reader(c.text, parsed(c.format));
    std::vector<double> values;
    ASSERT_EQ(read_values(reader, c.expected.size(), values), ReadOutcome::kOk) << reader.message();
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_DOUBLE_EQ(values[i], c.expected[i]);
  }
}

TEST(FormatReader, UsedUpFormatContinuesOnTheNextLine) {
  // Without a group the whole format starts again.
  {
    FormatReader reader("1.0 2.0\n3.0 4.0\n5.0", parsed("(2F4.0)"));
    std::vector<double> values;
    ASSERT_EQ(read_values(reader, 5, values), ReadOutcome::kOk) << reader.message();
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(reader.line_number(), 3);
  }
  // With groups, from the last top-level group with its repeat count.
  {
    FormatReader reader(" 12345678\n123456\n789", parsed("(I1,(F2.0),2(F3.1))"));
    reader.begin();
    long long first = -1;
    ASSERT_EQ(reader.next_integer(first), ReadOutcome::kOk);
    EXPECT_EQ(first, 0);
    std::vector<double> values(6);
    for (double& v : values) ASSERT_EQ(reader.next_real(v), ReadOutcome::kOk) << reader.message();
    const double expected[] = {12.0, 34.5, 67.8, 12.3, 45.6,  // line 2 starts again at 2(F3.1)
                               78.9};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(values[i], expected[i]);
  }
  // A format used up whose last group has no edit for a value cannot go on,
  // as a Fortran read cannot; an empty group is such a group.
  for (const char* text : {"(I4,2())", "(I4,2(X))"}) {
    FormatReader reader("   1\n   2\n", parsed(text));
    reader.begin();
    long long first = -1, second = -1;
    ASSERT_EQ(reader.next_integer(first), ReadOutcome::kOk) << reader.message();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(reader.next_integer(second), ReadOutcome::kError) << text;
    EXPECT_EQ(reader.message(), std::string("Format ") + text +
                                    " is used up and the group it starts again at has no edit "
                                    "for a value on line 1 of text \"text\"");
  }
  // A slash moves to the next line at once.
  {
    FormatReader reader("1.0 skipped\n2.0", parsed("(F3.0/F3.0)"));
    std::vector<double> values;
    ASSERT_EQ(read_values(reader, 2, values), ReadOutcome::kOk) << reader.message();
    EXPECT_EQ(values, (std::vector<double>{1, 2}));
  }
}

TEST(FormatReader, EachReadStartsOnANewLine) {
  FormatReader reader("1.0 2.0 9.9\n3.0 4.0", parsed("(10F4.0)"));
  std::vector<double> values;
  ASSERT_EQ(read_values(reader, 2, values), ReadOutcome::kOk);
  EXPECT_EQ(values, (std::vector<double>{1, 2}));
  ASSERT_EQ(read_values(reader, 2, values), ReadOutcome::kOk);
  EXPECT_EQ(values, (std::vector<double>{3, 4}));
  EXPECT_EQ(read_values(reader, 1, values), ReadOutcome::kEnd);
  EXPECT_EQ(reader.message(), "End of text \"text\" reached after line 2");
}

TEST(FormatReader, IntegersAndReals) {
  FormatReader reader("    17  2.50   -3", parsed("(I6,F6.2,I5)"));
  reader.begin();
  long long a = 0, c = 0;
  double b = 0;
  ASSERT_EQ(reader.next_integer(a), ReadOutcome::kOk);
  ASSERT_EQ(reader.next_real(b), ReadOutcome::kOk);
  ASSERT_EQ(reader.next_integer(c), ReadOutcome::kOk);
  EXPECT_EQ(a, 17);
  EXPECT_DOUBLE_EQ(b, 2.5);
  EXPECT_EQ(c, -3);
}

TEST(ReadFormat, RefusedFormats) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"10F10.0", "Cannot use \"10F10.0\" as a reading format: it does not begin with \"(\""},
      {"(10F10.0", "Cannot use \"(10F10.0\" as a reading format: a \")\" is missing"},
      {"(F10)",
       "Cannot use \"(F10)\" as a reading format: \".\" and the decimals are missing "
       "at \")\""},
      {"(A10)",
       "Cannot use \"(A10)\" as a reading format: this is not an edit for reading "
       "numbers at \"A10)\""},
      {"(2X)", "Cannot use \"(2X)\" as a reading format: it has no edit for a value"},
      {"(0F5.0)",
       "Cannot use \"(0F5.0)\" as a reading format: a repeat count must be at least "
       "1 at \"F5.0)\""},
      {"(F5.0))",
       "Cannot use \"(F5.0))\" as a reading format: there is text after its closing "
       "\")\""},
      {"(-2F5.0)",
       "Cannot use \"(-2F5.0)\" as a reading format: a sign is allowed only before "
       "P at \"F5.0)\""},
      {"(1000000(1000000F5.0))",
       "Cannot use \"(1000000(1000000F5.0))\" as a reading format: "
       "it is too long"},
      // Nested empty groups repeated 10^9 times each: refused at once.
      {"(999999999(999999999(999999999(999999999(999999999())))))",
       "Cannot use \"(999999999(999999999(999999999(999999999(999999999())))))\" as a "
       "reading format: it has no edit for a value"},
  };
  for (const Case& c : cases) {
    ReadFormat format;
    std::string error;
    EXPECT_FALSE(format.parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(ReadFormat, ExpandsRepeatsAndMarksTheRestart) {
  ReadFormat format = parsed("(1X,10E12.4)");
  ASSERT_EQ(format.items().size(), 11u);
  EXPECT_EQ(format.items()[0].kind, FormatItem::Kind::kSkip);
  EXPECT_EQ(format.items()[10].name, "E12.4");
  EXPECT_EQ(format.restart(), 0u);
  format = parsed("(I5,3(2X,F10.0),2(I2))");
  EXPECT_EQ(format.items().size(), 9u);
  EXPECT_EQ(format.restart(), 7u);
  // Empty groups, however often repeated, add nothing: 2000 of them nested,
  // each repeated 10^9 times, are parsed at once.
  std::string nested = "(";
  for (int level = 0; level < 2000; ++level) nested += "999999999(";
  nested += std::string(2000, ')') + ",F5.0)";
  format = parsed(nested);
  ASSERT_EQ(format.items().size(), 1u);
  EXPECT_EQ(format.items()[0].name, "F5.0");
}

}  // namespace
}  // namespace kalvorin
