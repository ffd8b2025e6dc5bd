/*
 * Checks the echo of a compressed matrix line by line: each test has UTL_WRITECDMATRIX write to a
 * temporary file on unit 20 through the fixture's written(), then compares the lines read back.
 * Nearly all tests use one 2x2 example with three stored entries, so the listing and the full
 * matrix can be checked against the same numbers. The expected lines are put together from the
 * edited values below, which makes widths and blanks part of what is tested.
 */
#include "matrix/cd_matrix_writer.h"

#include <gtest/gtest.h>

#include "base/run_context.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

// Edits of the values below as a Fortran run-time library writes them.
constexpr const char* kD1 = "  0.1000000000000000D+01";     // D24.16 of 1.0
// The D form puts the first significant digit right after the point, so 0.5 has exponent 0, while
// -2.25 becomes -0.225 times 10^1.
constexpr const char* kDHalf = "  0.5000000000000000D+00";  // 0.5
constexpr const char* kD0 = "  0.0000000000000000D+00";
constexpr const char* kDNeg = " -0.2250000000000000D+01";  // -2.25
constexpr const char* kG1 = "   1.000000000000000    ";    // G24.16 of 1.0
constexpr const char* kGHalf = "  0.5000000000000000    ";
constexpr const char* kG0 = "   0.000000000000000    ";
constexpr const char* kGNeg = "  -2.250000000000000    ";

class CdMatrixWriterTest : public ::testing::Test {
 protected:
  // Lines written by `write` to a file on unit 20.
  template <typename F>
  std::vector<std::string> written(F&& write) {
    // kReplace starts the file anew, so a test can call this repeatedly without seeing earlier
    // lines.
    EXPECT_EQ(ctx_.units.open(20, dir_.file("echo.txt"), FileStatus::kReplace, FileAction::kWrite),
              0);
    write(20);
    // Closed before reading, so that everything written has reached the file.
    ctx_.units.close(20);
    return testing::read_lines(dir_.file("echo.txt"));
  }

  testing::TempDir dir_;  // made first, so that the context closes its files before it goes
  // ctx_ is built from system_, so system_ must be declared before it.
  SystemEnv system_;
  RunContext ctx_{system_};
};

// [[1, 0.5], [0, -2.25]]: entries at positions 1, 3, 4.
CDMATRIX example(RunContext& ctx, const char* name = "covA") {
  const double v[] = {1.0, 0.0, 0.5, -2.25};
  CDMATRIX a;
  UTL_ARR2CDMATRIX_D(ctx, 2, 2, v, a, 0, name);
  return a;
}

// Adds no separators, so the blank the writer puts before each value has to be passed as a part of
// its own.
std::string cat(std::initializer_list<std::string> parts) {
  std::string s;
  for (const std::string& p : parts) s += p;
  return s;
}

TEST_F(CdMatrixWriterTest, FullMatrixReport) {
  const CDMATRIX a = example(ctx_);
  // The heads follow 8 blanks of lead, each as 10 blanks, a number in 5 characters and 10 blanks,
  // so the 1 stands in column 8 + 10 + 5 = 23.
  const std::vector<std::string> expected = {
      "",
      " Full matrix generated from compressed structure \"covA\":",
      "",
      "                      1                        2          ",
      cat({"      1 ", " ", kG1, " ", kGHalf}),
      cat({"      2 ", " ", kG0, " ", kGNeg}),
  };
  EXPECT_EQ(written([&](int u) { UTL_WRITECDMATRIX(ctx_, a, 1, u); }), expected);
}

TEST_F(CdMatrixWriterTest, FullMatrixWithNames) {
  const CDMATRIX a = example(ctx_, "");
  // The second name has 18 characters and is cut to the first 12, "a_much_longe".
  const std::string columns[] = {"c1", "a_much_longer_name"};
  const std::string rows[] = {"obs1", "obs2"};
  const MatrixNames column_names{columns, 12};
  // Only the declared length changes between the cases, and it alone decides the label: 12 fills
  // the cell, 8 is padded to "obs1" plus four blanks and then moved right, 20 takes the wider
  // cell, and 30 falls back to numbers.
  const struct {
    MatrixNames rows;
    std::string label1;
  } cases[] = {
      {{rows, 12}, " obs1         "},
      {{rows, 8}, "     obs1     "},  // declared shorter than the cell: right-aligned
      {{rows, 20}, " obs1                 "},
      {{rows, 30}, "      1 "},  // longer names: numbered rows
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines =
        written([&](int u) { UTL_WRITECDMATRIX(ctx_, a, 1, u, false, &column_names, &c.rows); });
    // Three heading lines, the column heads and two rows; asserted because the lines are indexed
    // below.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], " Full matrix generated from compressed structure:");
    EXPECT_EQ(lines[3],
              std::string(14, ' ') + "      c1                 " + "      a_much_longe       ");
    EXPECT_EQ(lines[4], cat({c.label1, " ", kG1, " ", kGHalf}));
  }
}

TEST_F(CdMatrixWriterTest, KeywordForms) {
  const CDMATRIX a = example(ctx_);
  // NR and NC take a blank and 9 characters each here, against a blank and 12 for the counts in
  // the compressed form.
  const std::vector<std::string> complete = {
      " COMPLETEMATRIX covA",
      "         2         2",
      cat({" ", kD1, " ", kDHalf}),
      cat({" ", kD0, " ", kDNeg}),
  };
  EXPECT_EQ(written([&](int u) { UTL_WRITECDMATRIX(ctx_, a, 1, u, true); }), complete);
  const std::vector<std::string> compressed = {
      " COMPRESSEDMATRIX covA",        "            3            2            2",
      cat({"            1  ", kD1}),   cat({"            3  ", kDHalf}),
      cat({"            4  ", kDNeg}),
  };
  EXPECT_EQ(written([&](int u) { UTL_WRITECDMATRIX(ctx_, a, 0, u, true); }), compressed);
  const CDMATRIX unnamed = example(ctx_, "");
  // Any IPRINT below 1 gives the listing and any from 1 up the full matrix, shown here with -3 and
  // 2. Without a name the keyword line ends at the keyword, with no trailing blank.
  EXPECT_EQ(written([&](int u) { UTL_WRITECDMATRIX(ctx_, unnamed, -3, u, true); })[0],
            " COMPRESSEDMATRIX");
  EXPECT_EQ(written([&](int u) { UTL_WRITECDMATRIX(ctx_, unnamed, 2, u, true); })[0],
            " COMPLETEMATRIX");
}

TEST_F(CdMatrixWriterTest, ListingOfStoredEntries) {
  CDMATRIX a = example(ctx_);
  // IDIM equals NNZ because the example asks for no extra capacity. The last two lines say that
  // column 1 starts at entry 1 and column 2 at entry 2.
  const std::vector<std::string> expected = {
      "",
      " Contents of CDMATRIX structure \"covA\":",
      " IDIM =            3",
      " NNZ =            3",
      " NR =         2",
      " NC =         2",
      "",
      "    IPOS                 DVAL",
      cat({"            1  ", kD1}),
      cat({"            3  ", kDHalf}),
      cat({"            4  ", kDNeg}),
      "",
      "   ICOL",
      "            1",
      "            2",
  };
  EXPECT_EQ(written([&](int u) { UTL_WRITECDMATRIX(ctx_, a, 0, u); }), expected);
  // Without a name the heading drops the quotes as well.
  a.ARRAYNAME.clear();
  EXPECT_EQ(written([&](int u) { UTL_WRITECDMATRIX(ctx_, a, 0, u); })[1],
            " Contents of CDMATRIX structure:");
}

TEST_F(CdMatrixWriterTest, EmptyMatrixAndNoUnit) {
  const double zeros[4] = {};
  CDMATRIX a;
  UTL_ARR2CDMATRIX_D(ctx_, 2, 2, zeros, a, 0, "zero");
  const std::vector<std::string> expected = {
      "", " CDMATRIX structure \"zero\" contains no nonzero entries"};
  // With no entries both values of IPRINT lead to the same two lines.
  EXPECT_EQ(written([&](int u) { UTL_WRITECDMATRIX(ctx_, a, 1, u); }), expected);
  EXPECT_EQ(written([&](int u) { UTL_WRITECDMATRIX(ctx_, a, 0, u); }), expected);
  // In the keyword form an empty matrix is still written.
  EXPECT_EQ(written([&](int u) { UTL_WRITECDMATRIX(ctx_, a, 0, u, true); }).size(), 2u);

  ::testing::internal::CaptureStdout();
  // Unit 0 is below 1, so the call returns at once; the empty capture shows that nothing went to
  // the console instead.
  UTL_WRITECDMATRIX(ctx_, example(ctx_), 1, 0);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace kalvorin
