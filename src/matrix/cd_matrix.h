// The compressed matrix of doubles: only the nonzero entries are stored,
// each with its column-major position, plus the first entry of each column.
//
// Indices are 1-based as in the rest of the program: entry k lives in
// DVAL[k - 1] and IPOS[k - 1]; column c's first entry is ICOL[c - 1].
#ifndef KALVORIN_MATRIX_CD_MATRIX_H_
#define KALVORIN_MATRIX_CD_MATRIX_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"

namespace kalvorin {

// Longest matrix name kept.
inline constexpr std::size_t kMatrixNameLength = 12;

struct CDMATRIX {
  std::string ARRAYNAME;  // at most 12 characters, no trailing blanks; empty when unnamed
  int IDIM = 0;           // capacity of DVAL and IPOS
  int NNZ = 0;            // stored entries, 0 <= NNZ <= IDIM
  int NR = 0;
  int NC = 0;
  std::vector<double> DVAL;
  std::vector<std::int64_t> IPOS;  // (column - 1) * NR + row, strictly ascending
  std::vector<int> ICOL;           // first entry of each column, 0 when it has none
  bool allocated = false;          // whether the three arrays exist
};

// A name as the matrix keeps it: cut to 12 characters, trailing blanks dropped.
std::string matrix_name(std::string_view name);

// Column of a position in a matrix of NR rows, and the position of a cell.
inline int position_col(std::int64_t pos, int nr) { return static_cast<int>((pos - 1) / nr) + 1; }
inline std::int64_t position_of(int row, int col, int nr) {
  return static_cast<std::int64_t>(col - 1) * nr + row;
}

// Calls f(k, row, column) for the stored entries k = 1..NNZ in storage order,
// tracking the column instead of dividing for every entry.
template <typename F>
void for_each_entry(const CDMATRIX& a, F&& f) {
  int col = 1;
  std::int64_t col_end = a.NR;
  for (int k = 1; k <= a.NNZ; ++k) {
    const std::int64_t pos = a.IPOS[k - 1];
    if (pos > col_end) {
      col = position_col(pos, a.NR);
      col_end = static_cast<std::int64_t>(col) * a.NR;
    }
    f(k, static_cast<int>(pos - (col_end - a.NR)), col);
  }
}

// Empty matrix of shape NR x NC with capacity IDIM; every array element zero.
void UTL_CONSTRUCTCDMATRIX(RunContext& ctx, int idim, int nr, int nc, CDMATRIX& a,
                           std::string_view name = {});

// Index of the stored entry at (IR, IC); 0 when not stored; -1 (with a
// warning when ctx.VERBOSE > 0) when (IR, IC) lies outside the matrix.
int UTL_GETPOS_CDM(RunContext& ctx, const CDMATRIX& a, int ir, int ic);

// Value at (IR, IC); 0.0 when not stored.
double UTL_GETVAL_CDM(const CDMATRIX& a, int ir, int ic);

// Column of entry k; 0 when k is not a stored entry.
int UTL_GETCOL_CDM(const CDMATRIX& a, int k);

// Matrix of the nonzero elements of the column-major NR x NC array.
// A capacity below the number of nonzero elements is ignored.
void UTL_ARR2CDMATRIX_D(RunContext& ctx, int nr, int nc, std::span<const double> array, CDMATRIX& a,
                        int capacity = 0, std::string_view name = {});

// IVEC x IVEC diagonal matrix holding VEC on its diagonal.
void UTL_VEC2CDMATRIX_D(RunContext& ctx, int ivec, std::span<const double> vec, CDMATRIX& a,
                        int capacity = 0, std::string_view name = {});

// C := block-diagonal matrix with A upper left and B lower right.
// requires: A and B square.
void UTL_COMBINESQMATRIX(RunContext& ctx, const CDMATRIX& a, const CDMATRIX& b, CDMATRIX& c,
                         std::string_view name = {});

// C(1..NR(A)) := A x B. requires: NC(A) = NRB, B holds NRB values.
void UTL_MATMULVEC_SUB_CDM_ODV_D(RunContext& ctx, int nrb, const CDMATRIX& a,
                                 std::span<const double> b, std::span<double> c);

// DEST becomes an independent copy of SOURCE, spare elements included.
void UTL_COPYCDMATRIX(CDMATRIX& dest, const CDMATRIX& source);

// Releases the three arrays; the scalar fields stay as they are.
void UTL_DESTROYCDMATRIX(CDMATRIX& a);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_CD_MATRIX_H_
