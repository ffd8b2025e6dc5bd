// Tests of the strict number fields and tokens: the forms they take and the
// texts they refuse.
#include "input/number_reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kalvorin {
namespace {

// The table goes through read_real_field, which drops blanks first; the later calls hand their
// text straight to read_real_token.
TEST(NumberReader, RealFieldsAndTokens) {
  struct Case {
    const char* text;
    bool reads;
    double value;
  };
  const Case fields[] = {
      {"", true, 0.0},           {"     ", true, 0.0},  {" 1 2 . 5 ", true, 12.5},
      {"-1.5D+03", true, -1500}, {"1.E-4", true, 1e-4}, {".5", true, 0.5},
      {"+7", true, 7},           {"2.5-2", false, 0},   {"2023-05", false, 0},
      {"2.5q2", false, 0},       {"1e-400", true, 0.0}, {"4.9e-324", true, 4.9e-324},
      {"1e400", false, 0},       {"-", false, 0},       {".", false, 0},
      {"1.5E", false, 0},        {"1.5E+", false, 0},   {"E5", false, 0},
      {"1.5x", false, 0},        {"NaN", false, 0},     {"1,5", false, 0},
      {"--1", false, 0},
  };
  for (const Case& c : fields) {
    // No expected value is -1, so a reader that returned true without storing a result would fail
    // the comparison.
    double value = -1.0;
    EXPECT_EQ(read_real_field(c.text, value), c.reads) << c.text;
    if (c.reads) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
  double value = 0.0;
  EXPECT_FALSE(read_real_token("", value));
  EXPECT_FALSE(read_real_token("1 2", value));
  // With the flag set, the sign after the mantissa starts the exponent. The power 308 - 5 = 303 is
  // past 22, so this text takes the from_chars path; 2.5-2 stays on the fast path as 25 / 1000.
  EXPECT_TRUE(read_real_token("0.12345+308", value, true));
  EXPECT_DOUBLE_EQ(value, 0.12345e308);
  EXPECT_TRUE(read_real_token("2.5-2", value, true));
  EXPECT_DOUBLE_EQ(value, 0.025);
  EXPECT_TRUE(read_real_token("0.1000000000000000D+01", value));
  EXPECT_EQ(value, 1.0);
}

// Every token reads as exactly the double strtod gives for it (the nearest
// one), whichever way it is converted: texts at the edges of the exact
// integers and powers of ten, and many numbers printed in E and F forms.
TEST(NumberReader, RealTokensReadAsTheNearestDouble) {
  std::vector<std::string> texts = {
      "9007199254740992",
      "9007199254740993",
      "9007199254740993.0",
      "900719925474099.3",
      "1e22",
      "1e23",
      "1.0000000000000001e22",
      "123456789012345678",
      "1234567890123456789012",
      "0.1",
      "-0.0",
      "0.000000000000000000000000000001",
      "1.7976931348623157E308",
      "2.2250738585072014D-308",
      "4.9e-324",
      "3.141592653589793238462643383279",
      "-.5e-22",
      "5e-23",
      "00000000000000000000000012.5",
      "1.E+0",
      "+1234.5678E-10",
      // Mantissas above 2^53 of up to 19 digits: ties to even in the
      // product, and quotients just either side of a half.
      "9007199254740995",
      "18014398509481985",
      "18014398509481986",
      "18014398509481990",
      "1.000000000000000111",
      "1.000000000000000110",
      "1.0000000000000001110223024625156540",
      "9999999999999999999",
      "18446744073709551615",
      "0.1234567890123456789",
      "1234567890123456789e3",
      "1234567890123456789e-22",
      "1234567890123456789e22",
      "-1.2345678901234567e-5",
      "1.7976931348623157e-22",
      "12345678901234567e-39",
      // Quotients whose truncated bits are exactly a half: only the
      // remainder tells that they round up.
      "9929539097508537299e-22",
      "9934265334697419585e-22",
      "9907121434732311634e-22",
  };
  std::uint64_t state = 88172645463325252ULL;
  for (int k = 0; k < 20000; ++k) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double magnitude = std::ldexp(static_cast<double>(state >> 11), -53);
    const double x = magnitude * std::pow(10.0, static_cast<int>(state % 61) - 30);
    char text[64];
    std::snprintf(text, sizeof text, k % 2 ? "%.*E" : "%.*f", static_cast<int>(state % 19),
                  k % 4 == 3 ? -x : x);
    texts.push_back(text);
    // The shortest texts that give a double back, and its 17 digits, of
    // values of every size, as models write them.
    const double any = std::ldexp(magnitude, static_cast<int>(state % 200) - 100);
    char* end = std::to_chars(text, text + sizeof text, k % 3 ? any : -any).ptr;
    texts.emplace_back(text, end);
    std::snprintf(text, sizeof text, "%.16e", any);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    std::string oracle = text;
    for (char& c : oracle)
      if (c == 'D') c = 'E';
    const double expected = std::strtod(oracle.c_str(), nullptr);
    double value = -1.0;
    ASSERT_TRUE(read_real_token(text, value)) << text;
    EXPECT_EQ(value, expected) << text;
    EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
  }
}

TEST(NumberReader, IntegerFieldsAndTokens) {
  int small = 0;
  long long wide = 0;
  EXPECT_TRUE(read_integer_field("  -1 2", small));
  EXPECT_EQ(small, -12);
  EXPECT_TRUE(read_integer_field("   ", small));
  EXPECT_EQ(small, 0);
  EXPECT_TRUE(read_integer_field("-2147483648", small));
  EXPECT_EQ(small, INT_MIN);
  EXPECT_FALSE(read_integer_field("2147483648", small));
  EXPECT_TRUE(read_integer_field("2147483648", wide));
  EXPECT_EQ(wide, 2147483648LL);
  // The limit for negative numbers is LLONG_MAX + 1, so the magnitude 2^63 reads with a minus sign
  // and is refused without one.
  EXPECT_TRUE(read_integer_token("-9223372036854775808", wide));
  EXPECT_EQ(wide, LLONG_MIN);
  EXPECT_FALSE(read_integer_token("9223372036854775808", wide));
  EXPECT_FALSE(read_integer_token("1.0", wide));
  EXPECT_FALSE(read_integer_token("+", wide));
  EXPECT_FALSE(read_integer_token("", wide));
}

}  // namespace
}  // namespace kalvorin
