#include "matrix/array_io.h"

#include <gtest/gtest.h>

#include "base/run_settings.h"
#include "base/stop.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

constexpr int kOutUnit = 20;

class ArrayIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(
        ctx_.units.open(kOutUnit, dir_.file("out.txt"), FileStatus::kReplace, FileAction::kWrite),
        0);
  }

  std::vector<std::string> output() {
    ctx_.units.close(kOutUnit);
    return testing::read_lines(dir_.file("out.txt"));
  }

  testing::TempDir dir_;  // made first, so that the context closes its files before it goes
  SystemEnv system_;
  RunContext ctx_{system_};
};

// One row of seven values; their edits as a Fortran run-time library writes them.
const std::vector<double> kRow = {1.5, -0.25, 12345.6, 1.0e-3, 0.0, 100.0, 2.0};

TEST_F(ArrayIoTest, GeneralLayoutContinuesOnNewLines) {
  UTL_WRITEARRAY(ctx_, kOutUnit, 19, 1, 7, kRow, "weights ");  // G12.5, five per line
  const std::vector<std::string> expected = {
      "",
      "  weights",
      "  -------",
      "",
      " " + std::string(12, ' ') + "1" + std::string(12, ' ') + "2" + std::string(12, ' ') + "3" +
          std::string(12, ' ') + "4" + std::string(12, ' ') + "5",
      " " + std::string(12, ' ') + "6" + std::string(12, ' ') + "7",
      " " + std::string(69, '.'),
      // Row number, two blanks and the first value; one blank before each further
      // one, on the continuation line too; exponent forms with one digit before
      // the point (gfortran: 1X,I3,2X,1PG12.5,4(1X,G12.5):/(5X,5(1X,G12.5))).
      "   1    1.5000     -0.25000       12346.      1.00000E-03   0.0000    ",
      "        100.00       2.0000    ",
  };
  EXPECT_EQ(output(), expected);
}

TEST_F(ArrayIoTest, FixedLayoutShowsAsterisksWhenAValueDoesNotFit) {
  UTL_WRITEARRAY(ctx_, kOutUnit, 4, 1, 7, kRow, "w");  // F7.2, fifteen per line
  const std::vector<std::string> lines = output();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4], "           1       2       3       4       5       6       7");
  EXPECT_EQ(lines[5], " " + std::string(3 + 8 * 7 + 1, '.'));
  EXPECT_EQ(lines[6], "   1     1.50   -0.25 *******    0.00    0.00  100.00    2.00");
}

TEST_F(ArrayIoTest, PrintCodesChooseTheLayout) {
  const std::vector<double> value = {1.5};
  const struct {
    int code;
    const char* row;
  } cases[] = {
      {1, "   1    1.50    "},                           // G10.3
      {2, "   1    1.50000    "},                        // G13.6
      {7, "   1     2."},                                // F5.0
      {12, "   1    1.500    "},                         // G11.4
      {0, "   1    1.500    "},                          // outside 1-21: as 12
      {22, "   1    1.500    "},  {18, "   1  ******"},  // F6.5: does not fit
      {21, "   1    1.5    "},                           // G9.2
  };
  // Exponent forms: one digit before the point (gfortran 1PGw.d).
  const struct {
    int code;
    const char* value;
  } exponent_cases[] = {
      {1, "-1.000E-05"},    {2, "-1.000000E-05"}, {12, "-1.0000E-05"},
      {19, "-1.00000E-05"}, {20, "-1.0000E-05"},  {21, "-1.00E-05"},
  };
  for (const auto& c : exponent_cases) {
    SCOPED_TRACE(c.code);
    if (!ctx_.units.is_open(kOutUnit)) {
      ASSERT_EQ(
          ctx_.units.open(kOutUnit, dir_.file("out.txt"), FileStatus::kReplace, FileAction::kWrite),
          0);
    }
    const std::vector<double> tiny = {-1.0e-5};
    UTL_WRITEARRAY(ctx_, kOutUnit, c.code, 1, 1, tiny, "v");
    const std::vector<std::string> lines = output();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[6], std::string("   1  ") + c.value);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    if (!ctx_.units.is_open(kOutUnit)) {
      ASSERT_EQ(
          ctx_.units.open(kOutUnit, dir_.file("out.txt"), FileStatus::kReplace, FileAction::kWrite),
          0);
    }
    UTL_WRITEARRAY(ctx_, kOutUnit, c.code, 1, 1, value, "v");
    const std::vector<std::string> lines = output();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[6], c.row);
  }
}

TEST_F(ArrayIoTest, ColumnHeaderForms) {
  UTL_COLUMNHEADER(ctx_, kOutUnit, 98, 101, {3, 20, 5, 1});
  UTL_COLUMNHEADER(ctx_, kOutUnit, 1, 30, {0, 11, 12, 4});  // too wide: periods only
  UTL_COLUMNHEADER(ctx_, kOutUnit, 1, 3, {0, 2, 3});
  const std::vector<std::string> expected = {
      "",
      "        98    99   100   101",
      " " + std::string(28, '.'),
      "",
      " " + std::string(130, '.'),
      "",
      "    1   2",
      "    3",
      " " + std::string(8, '.'),
  };
  EXPECT_EQ(output(), expected);
}

TEST_F(ArrayIoTest, ProgressMessagesAtVerbosityFour) {
  ctx_.VERBOSE = 4;
  testing::write_file(dir_.file("values.txt"), "1 2\n");
  testing::write_file(dir_.file("m.txt"),
                      "OPEN/CLOSE values.txt 1.0 (FREE) -1\nCONSTANT 1.5\nCONSTANT 2.5E7\n"
                      "OPEN/CLOSE values.txt x1 (FREE) -1\n");
  ASSERT_EQ(ctx_.units.open(31, dir_.file("m.txt"), FileStatus::kOld, FileAction::kRead), 0);
  // The next record's 1 x 2 array; the print code carries over a CONSTANT.
  int iprn = 0;
  auto read = [this, &iprn] {
    ArrayElements elements(1, 2);
    iprn = UTL_READ2DARRAY_D(ctx_, "rates", 31, kOutUnit, elements, iprn);
    std::vector<double> array(2);
    elements.expand(array);
    return array;
  };
  EXPECT_EQ(read(), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(iprn, -1);
  EXPECT_FALSE(ctx_.units.is_open(7));  // the named file is closed again
  EXPECT_EQ(read(), (std::vector<double>{1.5, 1.5}));
  read();
  EXPECT_EQ(iprn, -1);
  // The file's unit is reported before the multiplier is read.
  EXPECT_THROW(read(), StopRequest);
  const std::vector<std::string> expected = {
      "",
      " OPENING FILE ON UNIT    7:",
      " values.txt",
      "",
      " Reading rates",
      " on unit    7 with format: (FREE)",
      "",
      " rates =   1.50000    ",
      "",
      " rates =  2.500000E+07",  // gfortran 1PG14.6
      "",
      " OPENING FILE ON UNIT    7:",
      " values.txt",
      "",
      " FILE \"" + dir_.file("m.txt") +
          "\": ERROR CONVERTING \"x1\" TO A DOUBLE PRECISION NUMBER IN LINE:",
      " OPEN/CLOSE values.txt x1 (FREE) -1",
  };
  EXPECT_EQ(output(), expected);
}

TEST_F(ArrayIoTest, CompressedMatrixToArray) {
  const double v[] = {0.0, 2.0, 0.0, 0.0, 0.0, 3.0};
  CDMATRIX a;
  UTL_ARR2CDMATRIX_D(ctx_, 2, 3, v, a);
  std::vector<double> array(6, -1.0);
  UTL_CDMATRIX2ARR_D(ctx_, array, a);
  EXPECT_EQ(array, std::vector<double>(std::begin(v), std::end(v)));
}

}  // namespace
}  // namespace kalvorin
