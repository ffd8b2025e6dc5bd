// Tests of the fixed-width edits against texts written by a Fortran run-time
// library, and of the append forms that the reports use.
#include "input/number_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "input/number_format_cases.h"

namespace kalvorin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using edit_table::EditCase;
using edit_table::kCases;

std::string apply(const EditCase& c) {
  switch (c.letter) {
    case 'G':
      return edit_G(c.value, c.w, c.d, c.scale);
    case 'E':
      return edit_E(c.value, c.w, c.d, c.exponent_digits, c.scale);
    case 'D':
      return edit_D(c.value, c.w, c.d, c.scale);
    case 'S':
      return edit_ES(c.value, c.w, c.d);
    default:
      return edit_F(c.value, c.w, c.d);
  }
}

TEST(NumberFormat, MatchesTheFortranRunTimeLibrary) {
  ASSERT_GT(std::size(kCases), 1000u);
  int failures = 0;
  for (const EditCase& c : kCases) {
    std::string text = apply(c);
    if (text != c.text) {
      ++failures;
      ADD_FAILURE() << c.format << " of " << c.value << ": got [" << text << "] expected ["
                    << c.text << "]";
      if (failures > 20) break;
    }
  }
}

// The layouts the reports name, spelled out so that a reader sees them.
TEST(NumberFormat, ReportLayouts) {
  EXPECT_EQ(edit_D(1.0, 24, 16), "  0.1000000000000000D+01");
  EXPECT_EQ(edit_G(99999.7, 12, 5), " 0.10000E+06");
  EXPECT_EQ(edit_G(99999.4, 12, 5), "  99999.    ");
  EXPECT_EQ(edit_G(1.7976931348623157e308, 12, 5), " 0.17977+309");
  EXPECT_EQ(edit_G(123.456, 13, 6, 1), "  123.456    ");
  EXPECT_EQ(edit_G(0.0123456, 13, 6, 1), " 1.234560E-02");
  EXPECT_EQ(edit_E(-0.0123456, 10, 3), "-0.123E-01");
  EXPECT_EQ(edit_F(2.5, 5, 0), "   2.");
  EXPECT_EQ(edit_F(-0.0, 5, 2), "-0.00");
}

// Values just beside a power of ten at 16 and 17 significant digits, where
// a decade guessed one too high rounds to the power itself; texts written
// by gfortran for the same decimal literals.
TEST(NumberFormat, RoundsBesideAPowerOfTen) {
  const EditCase cases[] = {
      {"ES25.16", 'S', 25, 16, 0, 0, 9.9999999999999995e-08, "   9.9999999999999995E-08"},
      {"E25.17", 'E', 25, 17, 0, 0, 9.9999999999999995e-08, "  0.99999999999999995E-07"},
      {"D24.16", 'D', 24, 16, 0, 0, 9.9999999999999995e-08, "  0.1000000000000000D-06"},
      {"E25.17", 'E', 25, 17, 0, 0, 9.9999999999999995e-07, "  0.99999999999999995E-06"},
      {"D24.16", 'D', 24, 16, 0, 0, 9.9999999999999994e-12, "  0.9999999999999999D-11"},
      {"G25.16", 'G', 25, 16, 0, 0, 9.9999999999999994e-12, "   0.9999999999999999E-11"},
      {"G12.5", 'G', 12, 5, 0, 0, 9.9999999999999994e-12, " 0.10000E-10"},
      {"ES25.16", 'S', 25, 16, 0, 0, 99999.99999999999, "   9.9999999999999985E+04"},
      {"G25.16", 'G', 25, 16, 0, 0, 99999.99999999999, "    99999.99999999999    "},
      {"F25.17", 'F', 25, 17, 0, 0, 99999.99999999999, "  99999.99999999998544808"},
      {"G25.16", 'G', 25, 16, 0, 0, 0.99999999999999989, "   0.9999999999999999    "},
      {"G12.5", 'G', 12, 5, 0, 0, 0.99999999999999989, "  1.0000    "},
      {"E25.17", 'E', 25, 17, 0, 0, 1.0000000000000002e-5, "  0.10000000000000003E-04"},
      {"F25.17", 'F', 25, 17, 0, 0, 1.0000000000000002e-5, "      0.00001000000000000"},
  };
  for (const EditCase& c : cases) EXPECT_EQ(apply(c), c.text) << c.format << " of " << c.value;
}

TEST(NumberFormat, AppendFormsAddToTheText) {
  std::string line = " x";
  append_G(line, 0.5, 10, 3);
  append_E(line, 12.0, 10, 3);
  append_D(line, 12.0, 10, 3);
  append_ES(line, 12.0, 10, 3);
  append_F(line, 12.0, 6, 1);
  append_I(line, 12, 4);
  EXPECT_EQ(line, " x 0.500     0.120E+02 0.120D+02 1.200E+01  12.0  12");
}

TEST(NumberFormat, ValuesThatDoNotFitGiveAsterisks) {
  EXPECT_EQ(edit_F(1e300, 10, 3), "**********");
  EXPECT_EQ(edit_F(1.0, 0, 0), "");
  EXPECT_EQ(edit_E(1e-300, 12, 4, 2), "************");  // exponent needs three digits
  EXPECT_EQ(edit_E(1.0, 12, 4, 0, 6), "************");  // scale factor out of range
  EXPECT_EQ(edit_G(-1.0, 5, 1), "*****");
  EXPECT_EQ(edit_I(-100, 3), "***");
}

// Iw.m, texts written by gfortran.
TEST(NumberFormat, IntegersWithAMinimumOfDigits) {
  struct Case {
    long long value;
    int w;
    int m;
    const char* text;
  };
  const Case cases[] = {
      {5, 2, 2, "05"},   {0, 2, 2, "00"},    {7, 3, 3, "007"},     {-7, 5, 3, " -007"},
      {59, 4, 2, "  59"}, {-5, 3, 2, "-05"},  {-5, 2, 2, "**"},     {123, 2, 2, "**"},
      {12345, 4, 2, "****"}, {0, 4, 0, "    "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(edit_I(c.value, c.w, c.m), c.text) << "I" << c.w << "." << c.m << " of " << c.value;
}

// Texts derived by hand from the rule: the shorter of the shortest fixed and
// exponent forms (fixed on a tie), then a point where there is none.
TEST(NumberFormat, ShortestTextsCarryAPointAndReadBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},           {0.1, "0.1"},         {-0.0, "-0.0"},
      {100.0, "100.0"},       {1e4, "10000.0"},     {1e5, "1.0e+05"},
      {1e22, "1.0e+22"},      {2.5e-7, "2.5e-07"},  {-1.5, "-1.5"},
      {kNaN, "NaN"},          {kInf, "Inf"},        {-kInf, "-Inf"},
      {0.30000000000000004, "0.30000000000000004"},
  };
  for (const auto& c : cases) {
    std::string text = "x";
    append_shortest(text, c.value);
    EXPECT_EQ(text, std::string("x") + c.text) << c.value;
  }
  // Every finite text reads back as the same bits.
  const double values[] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(), 1.0 / 3.0, -2.0 / 3.0e-300,
                           123456789012345680.0, 5e-324, 0.1 + 0.2};
  for (double v : values) {
    std::string text;
    append_shortest(text, v);
    EXPECT_NE(text.find('.'), std::string::npos) << text;
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
  }
}

TEST(NumberFormat, SignificantDigitsDropTrailingZeros) {
  std::string text;
  append_significant(text, 0.70710678, 4);
  text += ' ';
  append_significant(text, 1.23456e-5, 4);
  text += ' ';
  append_significant(text, 1e10, 4);
  text += ' ';
  append_significant(text, 0.5, 4);
  text += ' ';
  append_significant(text, -123456.0, 4);
  text += ' ';
  append_significant(text, kNaN, 4);
  EXPECT_EQ(text, "0.7071 1.235e-05 1e+10 0.5 -1.235e+05 NaN");
}

}  // namespace
}  // namespace kalvorin
