// Tridiagonalisation, QL iterations and eigenvector products on compressed
// matrices with the block structure. Every position outside the blocks is
// zero in every intermediate, so each block is worked on its own, densely,
// in the contiguous part of DVAL that holds it.
#include "matrix/eigen.h"

#include <algorithm>

#include "base/stop.h"
#include "matrix/symmetric_eigen.h"

namespace kalvorin {

// Takes the size of a block from the number of entries in its first column, then checks that the
// next size columns are full and cover the same rows. For n = 3, IPOS {1, 2, 4, 5, 9} and ICOL {1,
// 3, 5} it returns {1, 2, 0} and {3, 1, 4}: first column (1-based), size, and offset into DVAL
// (0-based).
std::vector<DiagonalBlock> diagonal_blocks(RunContext& ctx, const CDMATRIX& a, const char* caller) {
  std::vector<DiagonalBlock> blocks;
  // Checked first, because the loops below index ICOL up to NC and IPOS up to NNZ.
  if (a.NR != a.NC || static_cast<int>(a.ICOL.size()) < a.NC ||
      static_cast<int>(a.IPOS.size()) < a.NNZ) {
    UTL_PROGRAMMER_ERROR(ctx, caller);
  }
  const int n = a.NR;
  std::size_t next = 0;
  for (int j = 1; j <= n;) {
    if (a.ICOL[j - 1] != static_cast<int>(next) + 1) UTL_PROGRAMMER_ERROR(ctx, caller);
    int size = 0;
    // Computed in 64 bits, because j * n can exceed the range of int.
    const std::int64_t column_end = static_cast<std::int64_t>(j) * n;
    while (next + size < static_cast<std::size_t>(a.NNZ) && a.IPOS[next + size] <= column_end) {
      ++size;
    }
    // A size of zero would keep j from advancing, and a block must not reach past the last column.
    if (size < 1 || j + size - 1 > n) UTL_PROGRAMMER_ERROR(ctx, caller);
    for (int c = 0; c < size; ++c) {
      const std::size_t first = next + static_cast<std::size_t>(c) * size;
      if (first + size > static_cast<std::size_t>(a.NNZ) ||
          a.ICOL[j + c - 1] != static_cast<int>(first) + 1) {
        UTL_PROGRAMMER_ERROR(ctx, caller);
      }
      for (int r = 0; r < size; ++r) {
        // Zeros inside a block must be stored too: the dense routines find a cell by its offset
        // alone, so one missing entry would shift all those after it.
        if (a.IPOS[first + r] != position_of(j + r, j + c, n)) UTL_PROGRAMMER_ERROR(ctx, caller);
      }
    }
    blocks.push_back({j, size, next});
    next += static_cast<std::size_t>(size) * size;
    j += size;
  }
  // Entries left over after the last column belong to no block.
  if (next != static_cast<std::size_t>(a.NNZ)) UTL_PROGRAMMER_ERROR(ctx, caller);
  return blocks;
}

namespace {

void require_order(RunContext& ctx, int n, const CDMATRIX& a, std::size_t vector_size,
                   const char* caller) {
  if (n != a.NR || vector_size < static_cast<std::size_t>(std::max(n, 0))) {
    UTL_PROGRAMMER_ERROR(ctx, caller);
  }
}

}  // namespace

void UTL_TRIDIAG_CDM(RunContext& ctx, CDMATRIX& e_matrix, int n, std::span<double> d,
                     std::span<double> e) {
  require_order(ctx, n, e_matrix, std::min(d.size(), e.size()), "UTL_TRIDIAG_CDM");
  std::vector<double> work;
  // Each block gets its own part of DVAL and the matching stretch of d and e, so d and e come out
  // in the column order of the whole matrix.
  for (const DiagonalBlock& block : diagonal_blocks(ctx, e_matrix, "UTL_TRIDIAG_CDM")) {
    const std::size_t at = static_cast<std::size_t>(block.first) - 1;
    householder_tridiagonalize(e_matrix.DVAL.data() + block.offset, block.size, block.first - 1,
                               d.data() + at, e.data() + at, work);
  }
}

void UTL_SSVD2(RunContext& ctx, int n, std::span<double> d, std::span<double> e,
               CDMATRIX& e_matrix) {
  require_order(ctx, n, e_matrix, std::min(d.size(), e.size()), "UTL_SSVD2");
  const std::vector<DiagonalBlock> blocks = diagonal_blocks(ctx, e_matrix, "UTL_SSVD2");
  // Maps each 0-based column to its block, so a rotation finds its blocks without a search. Blocks
  // of sizes 2 and 1 give {0, 0, 1}.
  std::vector<int> block_of(static_cast<std::size_t>(std::max(n, 0)));
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    for (int c = 0; c < blocks[b].size; ++c)
      block_of[blocks[b].first - 1 + c] = static_cast<int>(b);
  }
  double* values = e_matrix.DVAL.data();
  // The iterations run over the whole tridiagonal matrix; a rotation of two
  // columns of different blocks only scales each, because the other
  // column's values in its rows are zero.
  ql_implicit(ctx, n, d.data(), e.data(), [&](int i, double c, double s) {
    const DiagonalBlock& left = blocks[block_of[i]];
    const DiagonalBlock& right = blocks[block_of[i + 1]];
    double* left_data = values + left.offset;
    // Both references point into blocks, so equal addresses mean the same block.
    if (&left == &right) {
      rotate_columns(left_data, left.size, i - (left.first - 1), c, s);
      return;
    }
    // Neighbouring columns in different blocks mean that i is the last column of the left one.
    double* left_col = left_data + static_cast<std::size_t>(i - (left.first - 1)) * left.size;
    double* right_col = values + right.offset;  // i + 1 is the first column of its block
    // The 0.0 stands for the other column's value in these rows. Keeping the term preserves the
    // arithmetic of a full rotation, down to the sign of a zero result. With c = 0.6 and s = 0.8,
    // a 5 in either column becomes 3.
    for (int k = 0; k < left.size; ++k) left_col[k] = c * left_col[k] - s * 0.0;
    for (int k = 0; k < right.size; ++k) right_col[k] = s * 0.0 + c * right_col[k];
  });
}

void UTL_EIGENPRODUCT_CDM(RunContext& ctx, int n, const CDMATRIX& e_matrix,
                          std::span<const double> s, CDMATRIX& t) {
  require_order(ctx, n, e_matrix, s.size(), "UTL_EIGENPRODUCT_CDM");
  const std::vector<DiagonalBlock> blocks = diagonal_blocks(ctx, e_matrix, "UTL_EIGENPRODUCT_CDM");
  // T is not shaped here: it must already have the block layout of E, since each product is
  // written at the same offset.
  if (t.NR != e_matrix.NR || t.NNZ != e_matrix.NNZ || t.ICOL != e_matrix.ICOL ||
      t.DVAL.size() < static_cast<std::size_t>(t.NNZ)) {
    UTL_PROGRAMMER_ERROR(ctx, "UTL_EIGENPRODUCT_CDM");
  }
  std::vector<double> work;
  std::vector<double> source;
  for (const DiagonalBlock& block : blocks) {
    const double* e_block = e_matrix.DVAL.data() + block.offset;
    double* t_block = t.DVAL.data() + block.offset;
    // When T and E are one object the product would overwrite its own input, so the block is
    // copied first. Only the same object is recognised, not arrays that overlap in another way.
    if (&t == &e_matrix) {
      source.assign(e_block, e_block + static_cast<std::size_t>(block.size) * block.size);
      e_block = source.data();
    }
    eigen_product(e_block, block.size, s.data() + (block.first - 1), t_block, work);
  }
}

}  // namespace kalvorin
