// Tests of the number writer: the documented results, the carries and
// layouts of the exponent form, and a sweep that every text reads back as
// the value rounded at its last digit.
#include "input/number_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>

#include "base/run_settings.h"
#include "base/stop.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

struct WrtsigCase {
  double value;
  int nw;
  int precpr;
  int nopoint;
  const char* text;  // expected WORD when ifail is 0
  int ifail;
  double tval;
};

void expect_results(std::span<const WrtsigCase> cases) {
  SystemEnv system;
  RunContext ctx(system);
  for (const WrtsigCase& c : cases) {
    int ifail = -99;
    std::string word;
    double tval = -7.0;
    ifail = UTL_WRTSIG(ctx, c.value, {c.nw, c.precpr, c.nopoint}, word, tval);
    SCOPED_TRACE(::testing::Message() << c.value << " in width " << c.nw << " PRECPR " << c.precpr
                                      << " NOPOINT " << c.nopoint);
    EXPECT_EQ(ifail, c.ifail);
    if (c.ifail == 0) {
      EXPECT_EQ(word, c.text);
      EXPECT_DOUBLE_EQ(tval, c.tval);
    } else {
      EXPECT_EQ(tval, -7.0);  // left alone on failure
    }
  }
}

TEST(Wrtsig, DocumentedResults) {
  const WrtsigCase cases[] = {
      // Single protocol, text with a point.
      {123.456, 8, 0, 0, "123.4560", 0, 123.456},
      {123.456, 5, 0, 0, "123.5", 0, 123.5},
      {123.456, 4, 0, 0, "123.", 0, 123.0},
      {123.456, 3, 0, 0, "", 3, 0},
      {-123.456, 8, 0, 0, "-123.456", 0, -123.456},
      {0.0, 5, 0, 0, "0.000", 0, 0.0},
      {-1.0, 3, 0, 0, "-1.", 0, -1.0},
      {0.1, 5, 0, 0, ".1000", 0, 0.1},
      {0.001, 4, 0, 0, ".001", 0, 0.001},
      {0.001, 3, 0, 0, "", 3, 0},
      {0.0001, 5, 0, 0, "1.E-4", 0, 0.0001},
      {0.0001, 4, 0, 0, "", 3, 0},
      {0.000123456, 8, 0, 0, "1.235E-4", 0, 0.0001235},
      {12345678.9, 8, 0, 0, "1.2346E7", 0, 12346000.0},
      {12345678.9, 10, 0, 0, "12345678.9", 0, 12345678.9},
      {1.2345678e12, 8, 0, 0, "1234.6E9", 0, 1.2346e12},
      {9.9999e9, 6, 0, 0, "10.0E9", 0, 1e10},
      {9.99999999, 8, 0, 0, "10.00000", 0, 10.0},
      {1.234e-10, 8, 0, 0, ".1234E-9", 0, 1.234e-10},
      {123.456, 15, 0, 0, "1.2345600E+02", 0, 123.456},
      {-123.456, 15, 0, 0, "-1.2345600E+02", 0, -123.456},
      {2e39, 8, 0, 0, "", 1, 0},
      // Double protocol.
      {123.456, 23, 1, 0, "1.234560000000000E+002", 0, 123.456},
      {123.456, 23, 2, 0, "1.234560000000000E+002", 0, 123.456},
      {-1.23456e-100, 12, 1, 0, "-.123456E-99", 0, -1.23456e-100},
      {1.23456789e105, 10, 1, 0, "1.2346E105", 0, 1.2346e105},
      {1.5e-7, 9, 2, 0, "1.5000D-7", 0, 1.5e-7},
      {1e300, 12, 1, 0, "", 2, 0},
      // Whole-number mantissa.
      {12345.6, 5, 0, 1, "12346", 0, 12346.0},
      {12345.6, 4, 0, 1, "12E3", 0, 12000.0},
      {99999.7, 5, 0, 1, "100E3", 0, 100000.0},
      {1.23456e10, 8, 0, 1, "123456E5", 0, 1.23456e10},
      {123.456, 12, 0, 1, "123456000E-6", 0, 123.456},
  };
  expect_results(cases);
}

// Worked by hand from the layouts of the exponent form: the point moves so
// that the exponent keeps fewer digits, also after a rounding carry.
TEST(Wrtsig, ExponentLayoutsAndCarries) {
  const WrtsigCase cases[] = {
      // Planned exponent 9; the carry to 10 moves the point one digit right.
      {9.99999e12, 8, 0, 0, "10000.E9", 0, 1e13},
      // Planned exponent 99.
      {1.23456789e101, 10, 1, 0, "123.457E99", 0, 1.23457e101},
      // 10^-100 becomes .ddd x 10^-99.
      {1.5e-100, 8, 1, 0, ".150E-99", 0, 1.5e-100},
      // A carry from 9.999 x 10^99 to 10^100 keeps two exponent digits.
      {9.9999e99, 8, 1, 0, "10.00E99", 0, 1e100},
      // Whole-number mantissa grows while it fits, then takes the last fit.
      {1.23456e-7, 7, 0, 1, "123E-9", 0, 1.23e-7},
      {12345.6, 2, 0, 1, "", 3, 0},
      {-5.0, 1, 0, 0, "", 3, 0},
      {5.0, 0, 0, 1, "", 3, 0},
      {5.0, -4, 1, 0, "", 3, 0},
  };
  expect_results(cases);
}

// Branches of the algorithm that the documented results leave out, traced
// by hand through its steps.
TEST(Wrtsig, BranchesOutsideTheDocumentedResults) {
  const WrtsigCase cases[] = {
      // A carry from 9.x E9 to E10 with a one-digit mantissa has nowhere to
      // move the point; with two digits it moves.
      {9.9999e9, 4, 0, 0, "", 3, 0},
      {9.9999e9, 5, 0, 0, "10.E9", 0, 1e10},
      // A minus sign and the point, then only zeros: the exponent form.
      {-0.0001, 6, 0, 0, "-1.E-4", 0, -0.0001},
      {-0.0001, 5, 0, 0, "", 3, 0},
      // Whole number without point: a leading blank means the fixed text
      // with a point is tried next; a carry to one more digit still fits.
      {1234.6, 5, 0, 1, "1235.", 0, 1235.0},
      {9999.7, 5, 0, 1, "10000", 0, 10000.0},
      // Whole-number mantissa: too long at first, then one digit fewer is
      // shorter than the width and is taken.
      {1.5e-7, 7, 0, 1, "150E-9", 0, 1.5e-7},
      // No digit at first; one digit then fits exactly.
      {5e-9, 4, 0, 1, "5E-9", 0, 5e-9},
      // No digit at first, and one digit is too long.
      {-5e12, 4, 0, 1, "", 3, 0},
  };
  expect_results(cases);
}

TEST(Wrtsig, ValuesWithoutADecimalExponent) {
  SystemEnv system;
  RunContext ctx(system);
  int ifail = 0;
  std::string word;
  double tval = 0.0;
  ifail = UTL_WRTSIG(ctx, std::numeric_limits<double>::quiet_NaN(), {12, 1, 0}, word, tval);
  EXPECT_EQ(ifail, -3);
  ifail = UTL_WRTSIG(ctx, std::numeric_limits<double>::infinity(), {12, 0, 0}, word, tval);
  EXPECT_EQ(ifail, 1);
  ifail = UTL_WRTSIG(ctx, -std::numeric_limits<double>::infinity(), {12, 1, 0}, word, tval);
  EXPECT_EQ(ifail, 2);
  ifail = UTL_WRTSIG(ctx, -0.0, {5, 0, 0}, word, tval);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(word, "0.000");
}

class WrtsigStop : public ::testing::Test {
 protected:
  SystemEnv system_;
  RunContext ctx{system_};
};

TEST_F(WrtsigStop, UnknownPrecisionProtocolStopsInTheExponentForm) {
  kalvorin::testing::TempDir dir;
  ASSERT_EQ(ctx.units.open(IOUT, "out.txt", FileStatus::kReplace, FileAction::kWrite), 0);
  int ifail = 0;
  std::string word;
  double tval = 0.0;
  // A fixed-notation text needs no exponent letter, so it is written.
  ifail = UTL_WRTSIG(ctx, 1.5, {8, 3, 0}, word, tval);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(word, "1.500000");
  EXPECT_THROW(UTL_WRTSIG(ctx, 1.5e-20, {8, 3, 0}, word, tval), StopRequest);
  ctx.units.close(IOUT);
  EXPECT_NE(kalvorin::testing::read_file("out.txt").find(
                "Programmer ERROR in UTL_WRTSIG--PRECPR must be 0, 1, or 2"),
            std::string::npos);
}

// Position of the last digit of a written number: the unit it counts.
double last_digit_unit(const std::string& text) {
  std::size_t letter = text.find_first_of("ED");
  std::string mantissa = text.substr(0, letter);
  int exponent = letter == std::string::npos ? 0 : std::atoi(text.c_str() + letter + 1);
  std::size_t point = mantissa.find('.');
  int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  return std::pow(10.0, exponent - decimals);
}

TEST(Wrtsig, EveryTextFitsAndReadsBackRoundedAtItsLastDigit) {
  SystemEnv system;
  RunContext ctx(system);
  const double values[] = {
      0.0,      1.0,      -1.0,    0.1,       -0.1,     3.14159265358979, -2.7182818, 123.456,
      -123.456, 0.000987, 99999.7, -99999.7,  9.9999e9, 1.2345e-10,       6.02e23,    -1.6e-19,
      9.99e37,  1.5e-38,  7.7e99,  -1.2e-150, 4.4e274,  9.9999e-11,       12345678.9};
  int written = 0;
  for (double value : values) {
    for (int precpr = 0; precpr <= 2; ++precpr) {
      for (int nopoint = 0; nopoint <= 1; ++nopoint) {
        for (int nw = 1; nw <= 25; ++nw) {
          int ifail = -99;
          std::string word;
          double tval = 0.0;
          ifail = UTL_WRTSIG(ctx, value, {nw, precpr, nopoint}, word, tval);
          SCOPED_TRACE(::testing::Message() << value << " in width " << nw << " PRECPR " << precpr
                                            << " NOPOINT " << nopoint << ": " << word);
          ASSERT_TRUE(ifail == 0 || ifail == 1 || ifail == 2 || ifail == 3) << ifail;
          if (ifail != 0) continue;
          ++written;
          EXPECT_LE(static_cast<int>(word.size()), std::min(nw, precpr == 0 ? 15 : 23));
          EXPECT_EQ(word.find(' '), std::string::npos);
          if (nopoint == 0) {
            EXPECT_NE(word.find('.'), std::string::npos);
          }
          std::string e_form = word;
          for (char& ch : e_form)
            if (ch == 'D') ch = 'E';
          EXPECT_EQ(tval, std::strtod(e_form.c_str(), nullptr));
          EXPECT_LE(std::fabs(tval - value), 0.5000001 * last_digit_unit(word));
        }
      }
    }
  }
  EXPECT_GT(written, 1500);
}

TEST(Int2Text, LeftAlignedOrHashes) {
  EXPECT_EQ(UTL_INT2TEXT(42, 10), "42");
  EXPECT_EQ(UTL_INT2TEXT(123456, 30, 4), "####");
  EXPECT_EQ(UTL_INT2TEXT(-123, 4), "-123");
  EXPECT_EQ(UTL_INT2TEXT(-1234, 4), "####");
  EXPECT_EQ(UTL_INT2TEXT(1234567890123456789LL, 40), "1234567890123456789");
  EXPECT_EQ(UTL_INT2TEXT(7, 0), "");
}

}  // namespace
}  // namespace kalvorin
