/*
 * Checks the compressed matrix from building to release: a table of build cases compares shape,
 * entry count, capacity and the three arrays, and the later tests take small matrices through
 * lookups, a matrix-vector product, copying and destroying. Fixtures are mostly made from
 * column-major arrays or diagonals, so an expected position is (column - 1) * rows + row. Stored
 * values and products are compared exactly, because the inputs are small whole numbers. Calls that
 * must stop the program run inside testing::console_of_stop, and the console text it returns is
 * compared.
 */
#include "matrix/cd_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "base/run_settings.h"
#include "base/stop.h"
#include "test_util.h"

namespace kalvorin {
namespace {

class CdMatrixTest : public testing::ContextTest {};

// One row of the build table. ipos and dval must have equal length, no longer than idim, because
// one loop indexes both; spare elements past their end go unchecked. icol is compared whole, so it
// needs nc elements.
struct BuildCase {
  const char* label;
  std::function<void(CDMATRIX&)> build;
  int nr, nc, nnz, idim;
  std::vector<std::int64_t> ipos;  // the first max(NNZ, 1) positions
  std::vector<double> dval;
  std::vector<int> icol;
};

// The zero is cell (1,2), so the result has NNZ 3, IPOS {1, 2, 4} and ICOL {1, 3}.
CDMATRIX lower_2x2(RunContext& ctx) {
  CDMATRIX a;
  const double values[] = {1.0, 2.0, 0.0, 3.0};  // (1,1), (2,1), (2,2)
  UTL_ARR2CDMATRIX_D(ctx, 2, 2, values, a);
  return a;
}

TEST_F(CdMatrixTest, BuildersKeepTheInvariants) {
  // Static, so that the lambdas below can name it although they capture only this.
  static const double nan = std::numeric_limits<double>::quiet_NaN();
  const BuildCase cases[] = {
      {"all-zero 3x2 array",
       [this](CDMATRIX& a) {
         // Nothing is stored, yet one element is expected: capacity 1, position 1, value 0. A
         // matrix that is only constructed has position 0 there.
         const double zeros[6] = {};
         UTL_ARR2CDMATRIX_D(ctx, 3, 2, zeros, a);
       },
       3,
       2,
       0,
       1,
       {1},
       {0.0},
       {0, 0}},
      {"2x2 diagonal array",
       [this](CDMATRIX& a) {
         const double v[] = {5.0, 0.0, 0.0, 7.0};
         UTL_ARR2CDMATRIX_D(ctx, 2, 2, v, a);
       },
       2,
       2,
       2,
       2,
       {1, 4},
       {5.0, 7.0},
       {1, 2}},
      {"2x2 diagonal array, capacity 10",
       [this](CDMATRIX& a) {
         // Same values as the previous case; only IDIM and the lengths of DVAL and IPOS grow,
         // while NNZ stays 2.
         const double v[] = {5.0, 0.0, 0.0, 7.0};
         UTL_ARR2CDMATRIX_D(ctx, 2, 2, v, a, 10);
       },
       2,
       2,
       2,
       10,
       {1, 4},
       {5.0, 7.0},
       {1, 2}},
      {"negative zero is not stored, NaN is",
       [this](CDMATRIX& a) {
         // -0.0 compares equal to zero and is dropped; NaN compares unequal to zero and is kept.
         // 4.0 is cell (2,3), position (3 - 1) * 2 + 2 = 6, and the empty column 2 gets ICOL 0.
         const double v[] = {-0.0, nan, 0.0, 0.0, 0.0, 4.0};
         UTL_ARR2CDMATRIX_D(ctx, 2, 3, v, a, 0, "a name longer than twelve");
       },
       2,
       3,
       2,
       2,
       {2, 6},
       {nan, 4.0},
       {1, 0, 2}},
      {"vector (2, 0, 3)",
       [this](CDMATRIX& a) {
         // The diagonal of a 3x3 matrix has positions 1, 5 and 9; the zero at 5 is skipped.
         const double v[] = {2.0, 0.0, 3.0};
         UTL_VEC2CDMATRIX_D(ctx, 3, v, a);
       },
       3,
       3,
       2,
       2,
       {1, 9},
       {2.0, 3.0},
       {1, 0, 2}},
      {"zero vector, capacity 4",
       [this](CDMATRIX& a) {
         // The requested capacity holds even though no entry is stored.
         const double v[] = {0.0, 0.0};
         UTL_VEC2CDMATRIX_D(ctx, 2, v, a, 4);
       },
       2,
       2,
       0,
       4,
       {1},
       {0.0},
       {0, 0}},
      {"2x2 lower with 1x1",
       [this](CDMATRIX& c) {
         // Positions depend on the row count, so A's cell (2,2) moves from 4 to (2 - 1) * 3 + 2 =
         // 5, and the value of B lands on (3,3), position 9.
         CDMATRIX b;
         const double v[] = {9.0};
         UTL_VEC2CDMATRIX_D(ctx, 1, v, b);
         UTL_COMBINESQMATRIX(ctx, lower_2x2(ctx), b, c);
       },
       3,
       3,
       4,
       4,
       {1, 2, 5, 9},
       {1.0, 2.0, 3.0, 9.0},
       {1, 3, 4}},
      {"2x2 lower with an empty column of B",
       [this](CDMATRIX& c) {
         // The empty first column of B becomes column 3 with ICOL 0, and column 4 starts at entry
         // 4, after the three entries of A.
         CDMATRIX b;
         const double v[] = {0.0, 6.0};
         UTL_VEC2CDMATRIX_D(ctx, 2, v, b);
         UTL_COMBINESQMATRIX(ctx, lower_2x2(ctx), b, c, "joined");
       },
       4,
       4,
       4,
       4,
       {1, 2, 6, 16},
       {1.0, 2.0, 3.0, 6.0},
       {1, 3, 0, 4}},
      {"combined into one of its inputs",
       [this](CDMATRIX& c) {
         // Both inputs and the output are one object, so the expected two copies appear only if
         // the inputs are read before they are overwritten. The second copy starts at cell (3,3),
         // position 2 * 4 + 3 = 11.
         c = lower_2x2(ctx);
         UTL_COMBINESQMATRIX(ctx, c, c, c);
       },
       4,
       4,
       6,
       6,
       {1, 2, 6, 11, 12, 16},
       {1.0, 2.0, 3.0, 1.0, 2.0, 3.0},
       {1, 3, 4, 6}},
      {"constructed empty",
       [this](CDMATRIX& a) { UTL_CONSTRUCTCDMATRIX(ctx, 3, 2, 4, a, "E"); },
       2,
       4,
       0,
       3,
       {0, 0, 0},
       {0.0, 0.0, 0.0},
       {0, 0, 0, 0}},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.label);
    CDMATRIX a;
    c.build(a);
    EXPECT_TRUE(a.allocated);
    EXPECT_EQ(a.NR, c.nr);
    EXPECT_EQ(a.NC, c.nc);
    EXPECT_EQ(a.NNZ, c.nnz);
    EXPECT_EQ(a.IDIM, c.idim);
    // Asserted, because the loop below indexes both arrays and must not run past their end.
    ASSERT_EQ(a.DVAL.size(), static_cast<std::size_t>(c.idim));
    ASSERT_EQ(a.IPOS.size(), static_cast<std::size_t>(c.idim));
    for (std::size_t k = 0; k < c.ipos.size(); ++k) {
      EXPECT_EQ(a.IPOS[k], c.ipos[k]) << "entry " << k + 1;
      // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
      if (std::isnan(c.dval[k])) {
        EXPECT_TRUE(std::isnan(a.DVAL[k]));
      } else {
        EXPECT_EQ(a.DVAL[k], c.dval[k]) << "entry " << k + 1;
      }
    }
    EXPECT_EQ(a.ICOL, c.icol);
  }
}

TEST_F(CdMatrixTest, NamesAreCutToTwelveCharacters) {
  CDMATRIX a;
  const double v[] = {1.0};
  UTL_VEC2CDMATRIX_D(ctx, 1, v, a, 0, "covariance_of_heads");
  EXPECT_EQ(a.ARRAYNAME, "covariance_o");
  // Rebuilding without a name must clear the earlier one.
  UTL_ARR2CDMATRIX_D(ctx, 1, 1, v, a);
  EXPECT_EQ(a.ARRAYNAME, "");
  CDMATRIX b;
  UTL_COMBINESQMATRIX(ctx, a, a, b, "blocks ");
  EXPECT_EQ(b.ARRAYNAME, "blocks");
}

TEST_F(CdMatrixTest, LookupsScanOnlyTheirColumn) {
  // 3x3 with (1,1)=1, (3,1)=3, (2,2)=5; column 3 empty.
  const double v[] = {1.0, 0.0, 3.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0};
  CDMATRIX a;
  UTL_ARR2CDMATRIX_D(ctx, 3, 3, v, a);
  // pos is the index of the entry, not its matrix position: the entries at positions 1, 3 and 5
  // have indexes 1, 2 and 3.
  struct Lookup {
    int ir, ic, pos;
    double val;
  };
  const Lookup lookups[] = {
      {1, 1, 1, 1.0}, {2, 1, 0, 0.0}, {3, 1, 2, 3.0},  // (2,1) lies between two stored ones
      {1, 2, 0, 0.0}, {2, 2, 3, 5.0}, {3, 2, 0, 0.0},
      {1, 3, 0, 0.0}, {3, 3, 0, 0.0},  // empty column
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(::testing::Message() << "(" << l.ir << "," << l.ic << ")");
    EXPECT_EQ(UTL_GETPOS_CDM(ctx, a, l.ir, l.ic), l.pos);
    EXPECT_EQ(UTL_GETVAL_CDM(a, l.ir, l.ic), l.val);
  }
  // Indexes 0 and 4 lie just outside the three stored entries.
  EXPECT_EQ(UTL_GETCOL_CDM(a, 0), 0);
  EXPECT_EQ(UTL_GETCOL_CDM(a, 1), 1);
  EXPECT_EQ(UTL_GETCOL_CDM(a, 2), 1);
  EXPECT_EQ(UTL_GETCOL_CDM(a, 3), 2);
  EXPECT_EQ(UTL_GETCOL_CDM(a, 4), 0);
}

TEST_F(CdMatrixTest, OutOfRangeLookupWarnsOnlyWhenVerbose) {
  const double v[] = {1.0};
  CDMATRIX a;
  UTL_VEC2CDMATRIX_D(ctx, 1, v, a);
  // The matrix is 1x1, so row 0 and column 2 are each one step out of range. The warning depends
  // on VERBOSE, the result -1 does not.
  const struct {
    int verbose, ir, ic;
    const char* console;
  } cases[] = {
      {1, 0, 1, " WARNING: Probable programmer error.  (IR,IC) out of range in UTL_GETPOS_CDM\n"},
      {3, 1, 2, " WARNING: Probable programmer error.  (IR,IC) out of range in UTL_GETPOS_CDM\n"},
      {0, 0, 1, ""},
  };
  for (const auto& c : cases) {
    ctx.VERBOSE = c.verbose;
    ::testing::internal::CaptureStdout();
    const int pos = UTL_GETPOS_CDM(ctx, a, c.ir, c.ic);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.console);
    EXPECT_EQ(pos, -1);
  }
  // This lookup takes no context, and out of range it gives the same 0.0 as a cell that is not
  // stored.
  EXPECT_EQ(UTL_GETVAL_CDM(a, 1, 2), 0.0);
}

TEST_F(CdMatrixTest, MatrixVectorProduct) {
  // [[1, 0, 2], [0, 3, 0]] times (1, 2, 3) = (7, 6).
  const double v[] = {1.0, 0.0, 0.0, 3.0, 2.0, 0.0};
  CDMATRIX a;
  UTL_ARR2CDMATRIX_D(ctx, 2, 3, v, a);
  const double b[] = {1.0, 2.0, 3.0};
  // Starts at -1, so that a row the product failed to write would show.
  std::vector<double> c(2, -1.0);
  UTL_MATMULVEC_SUB_CDM_ODV_D(ctx, 3, a, b, c);
  EXPECT_EQ(c, (std::vector<double>{7.0, 6.0}));

  const double zeros[4] = {};
  CDMATRIX empty;
  UTL_ARR2CDMATRIX_D(ctx, 2, 2, zeros, empty);
  // c still holds (7, 6) here, so zeros show that old contents are replaced, not added to. b is
  // longer than NRB, which is allowed.
  UTL_MATMULVEC_SUB_CDM_ODV_D(ctx, 2, empty, b, c);
  EXPECT_EQ(c, (std::vector<double>{0.0, 0.0}));
}

TEST_F(CdMatrixTest, ProgrammingErrorsStopWithTheirMessage) {
  const double v[] = {1.0, 2.0};
  CDMATRIX a;
  // A 1x2 matrix serves two cases: its two columns do not match NRB = 1, and it is not square.
  UTL_ARR2CDMATRIX_D(ctx, 1, 2, v, a);
  std::vector<double> c(1);
  const struct {
    std::function<void()> action;
    const char* console;
  } cases[] = {
      {[&] { UTL_MATMULVEC_SUB_CDM_ODV_D(ctx, 1, a, v, c); },
       " ERROR: Column dimension of compressed matrix does not match NRB "
       "(UTL_MATMULVEC_SUB_CDM_ODV_D)\n"},
      {[&] {
         CDMATRIX out;
         UTL_ARR2CDMATRIX_D(ctx, 0, 2, v, out);
       },
       " ERROR: NR or NC < 1 in UTL_ARR2CDMATRIX_D\n"},
      {[&] {
         CDMATRIX out;
         UTL_VEC2CDMATRIX_D(ctx, 0, v, out);
       },
       " ERROR: IVEC<1 in UTL_VEC2CDMATRIX_D\n"},
      {[&] {
         CDMATRIX out;
         UTL_COMBINESQMATRIX(ctx, a, a, out);
       },
       " Programmer error: Matrix(ces) input to UTL_COMBINESQMATRIX is(are) not square\n"},
  };
  for (const auto& c2 : cases) EXPECT_EQ(testing::console_of_stop(c2.action), c2.console);
}

TEST_F(CdMatrixTest, CopyIsIndependentAndKeepsSpareElements) {
  const double v[] = {0.0, 4.0};
  CDMATRIX source;
  UTL_VEC2CDMATRIX_D(ctx, 2, v, source, 3, "src");
  CDMATRIX copy;
  // The destination starts larger and with another shape, so anything left over from it would show
  // in the comparisons.
  UTL_CONSTRUCTCDMATRIX(ctx, 7, 5, 5, copy, "old");
  UTL_COPYCDMATRIX(copy, source);
  EXPECT_EQ(copy.ARRAYNAME, "src");
  EXPECT_EQ(copy.IDIM, 3);
  EXPECT_EQ(copy.NNZ, 1);
  EXPECT_EQ(copy.IPOS, (std::vector<std::int64_t>{4, 0, 0}));
  EXPECT_EQ(copy.ICOL, (std::vector<int>{0, 1}));
  copy.DVAL[0] = 99.0;
  EXPECT_EQ(source.DVAL[0], 4.0);

  // Copying a matrix onto itself must not lose its contents.
  UTL_COPYCDMATRIX(copy, copy);
  EXPECT_EQ(copy.DVAL[0], 99.0);

  UTL_DESTROYCDMATRIX(copy);
  EXPECT_FALSE(copy.allocated);
  EXPECT_TRUE(copy.DVAL.empty());
  EXPECT_TRUE(copy.ICOL.empty());
  EXPECT_EQ(copy.NNZ, 1);  // scalar fields stay
}

TEST_F(CdMatrixTest, PositionsAreSixtyFourBit) {
  // 100000 x 100000 exceeds the 32-bit range; the last element's position
  // is 10^10.
  CDMATRIX a;
  UTL_CONSTRUCTCDMATRIX(ctx, 1, 100000, 100000, a);
  // The entry is put in by hand, so count, position, value and the first entry of its column must
  // all be set to agree.
  a.NNZ = 1;
  a.IPOS[0] = position_of(100000, 100000, 100000);
  a.DVAL[0] = 2.0;
  a.ICOL[99999] = 1;
  EXPECT_EQ(a.IPOS[0], 10000000000LL);
  EXPECT_EQ(UTL_GETCOL_CDM(a, 1), 100000);
  EXPECT_EQ(UTL_GETPOS_CDM(ctx, a, 100000, 100000), 1);
  EXPECT_EQ(UTL_GETVAL_CDM(a, 100000, 100000), 2.0);
  // One row above the stored cell, position 10^10 - 1, to show that neighbouring large positions
  // stay distinct.
  EXPECT_EQ(UTL_GETVAL_CDM(a, 99999, 100000), 0.0);
}

}  // namespace
}  // namespace kalvorin
