#include "input/free_value.h"

#include <gtest/gtest.h>

#include <limits>

namespace kalvorin {
namespace {

// Expected results are those of a list-directed read of the same 40-column
// text into an integer and into a double precision variable.
TEST(FreeValue, ReadsTheFirstItemAsAListDirectedReadDoes) {
  struct Case {
    const char* text;
    bool integer_ok;
    int integer;
    bool real_ok;
    double real;
  };
  const Case cases[] = {
      {"5", true, 5, true, 5.0},          {"  -17  ", true, -17, true, -17.0},
      {"+3", true, 3, true, 3.0},         {"\t7", true, 7, true, 7.0},
      {"2.5", false, 0, true, 2.5},       {"5.", false, 0, true, 5.0},
      {"1e3", false, 0, true, 1000.0},    {"1.5D-3", false, 0, true, 1.5e-3},
      {"1.5d-3", false, 0, true, 1.5e-3}, {".5", false, 0, true, 0.5},
      {"-.5E2", false, 0, true, -50.0},   {"1.E5", false, 0, true, 1.0e5},
      {"1e-400", false, 0, true, 0.0},    {"12345678901", false, 0, true, 12345678901.0},
      {"1,5", true, 1, true, 1.0},        {"1 5", true, 1, true, 1.0},
      {"5/", true, 5, true, 5.0},         {"", false, 0, false, 0.0},
      {"     ", false, 0, false, 0.0},    {"1.5e", false, 0, false, 0.0},
      {"abc", false, 0, false, 0.0},      {"5abc", false, 0, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.text + "]");
    int integer = -999;
    double real = -999.0;
    EXPECT_EQ(read_free_integer(c.text, integer), c.integer_ok);
    EXPECT_EQ(integer, c.integer_ok ? c.integer : -999);
    EXPECT_EQ(read_free_real(c.text, real), c.real_ok);
    EXPECT_EQ(real, c.real_ok ? c.real : -999.0);
  }
}

// Values a list-directed read would take as infinity or not-a-number, or as
// a null value that leaves the target unset, are no parameter values.
TEST(FreeValue, RejectsOverflowNotANumberAndMissingValues) {
  for (const char* text : {"1e400", "-1D999", "NaN", "Infinity", ",5", "/"}) {
    double real = 2.0;
    EXPECT_FALSE(read_free_real(text, real)) << text;
    EXPECT_EQ(real, 2.0) << text;
  }
  int integer = 4;
  EXPECT_FALSE(read_free_integer("99999999999", integer));
  EXPECT_EQ(integer, 4);
}

}  // namespace
}  // namespace kalvorin
