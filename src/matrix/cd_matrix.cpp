// Building, looking up and multiplying compressed matrices.
#include "matrix/cd_matrix.h"

#include <algorithm>
#include <new>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "platform/console.h"

namespace kalvorin {

namespace {

// Reports on unit 0 because the matrix routines are given no output unit.
[[noreturn]] void stop_with_console_message(RunContext& ctx, std::string_view message) {
  write_line(ctx, 0, " " + std::string(message));
  UTL_STOP(ctx);
}

// Swapping with empty vectors gives the memory back, which clear() need not do. Name, dimensions,
// IDIM and NNZ keep their old values, so allocated is what tells that the arrays are gone. A
// second call does no harm.
void release(CDMATRIX& a) {
  std::vector<double>().swap(a.DVAL);
  std::vector<std::int64_t>().swap(a.IPOS);
  std::vector<int>().swap(a.ICOL);
  a.allocated = false;
}

// Number of elements that compare unequal to 0.0 (NaN counts, -0.0 does not).
std::size_t count_nonzero(std::span<const double> values) {
  return static_cast<std::size_t>(
      std::count_if(values.begin(), values.end(), [](double v) { return v != 0.0; }));
}

// Arrays of a builder that stores n entries with an optional larger capacity.
void allocate_for(CDMATRIX& a, int n, int capacity, int nr, int nc) {
  // At least one slot, so that IPOS[0] exists for an empty matrix. Five entries with capacity 1
  // give 5; three with capacity 10 give 10. Callers check that nc is positive before it sizes
  // ICOL.
  a.IDIM = std::max({n, capacity, 1});
  a.NR = nr;
  a.NC = nc;
  a.NNZ = n;
  a.DVAL.assign(a.IDIM, 0.0);
  a.IPOS.assign(a.IDIM, 0);
  a.ICOL.assign(nc, 0);
  a.allocated = true;
  // ArrayElements::to_matrix sets the same mark, so an empty matrix looks alike from either
  // builder. NNZ is 0, so lookups never reach it.
  if (n == 0) a.IPOS[0] = 1;
}

}  // namespace

// Cutting comes before trimming, so blanks left at the end by the cut go too.
std::string matrix_name(std::string_view name) {
  return trim_right(name.substr(0, std::min(name.size(), kMatrixNameLength)));
}

// Gives zeroed arrays and no entries. The caller then fills ICOL, IPOS, DVAL and NNZ, as
// ArrayElements::to_matrix does.
void UTL_CONSTRUCTCDMATRIX(RunContext& ctx, int idim, int nr, int nc, CDMATRIX& a,
                           std::string_view name) {
  a.ARRAYNAME = matrix_name(name);
  a.IDIM = idim;
  a.NR = nr;
  a.NC = nc;
  a.NNZ = 0;
  // The old arrays go first, so that old and new never take up memory together.
  release(a);
  // Each array has its own try block so that the message can give the number that failed.
  int failures = 0;
  const auto capacity = static_cast<std::size_t>(std::max(idim, 0));
  try {
    a.DVAL.assign(capacity, 0.0);
  } catch (const std::bad_alloc&) {
    ++failures;
  }
  try {
    a.IPOS.assign(capacity, 0);
  } catch (const std::bad_alloc&) {
    ++failures;
  }
  try {
    a.ICOL.assign(static_cast<std::size_t>(std::max(nc, 0)), 0);
  } catch (const std::bad_alloc&) {
    ++failures;
  }
  if (failures > 0) {
    release(a);
    stop_with_console_message(ctx, std::to_string(failures) +
                                       " Error(s) encountered while allocating memory "
                                       "(UTL_CONSTRUCTCDMATRIX)");
  }
  a.allocated = true;
}

// Returns the entry's number counted from 1, 0 if the element is not stored, or -1 if it lies
// outside the matrix.
int UTL_GETPOS_CDM(RunContext& ctx, const CDMATRIX& a, int ir, int ic) {
  if (ir < 1 || ir > a.NR || ic < 1 || ic > a.NC) {
    if (ctx.VERBOSE > 0) {
      write_line(ctx, 0,
                 " WARNING: Probable programmer error.  (IR,IC) out of range in UTL_GETPOS_CDM");
    }
    return -1;
  }
  int k = a.ICOL[ic - 1];
  // ICOL holds 0 for a column without entries.
  if (k == 0 || k > a.NNZ) return 0;
  const std::int64_t target = position_of(ir, ic, a.NR);
  const std::int64_t column_end = static_cast<std::int64_t>(ic) * a.NR;
  for (; k <= a.NNZ; ++k) {
    const std::int64_t pos = a.IPOS[k - 1];
    if (pos == target) return k;
    // Stops only past the column's last position, so rows within the column may be in any order,
    // though columns must ascend. With NR = 3, element (2, 2) has target 5 and column_end 6.
    if (pos > column_end) return 0;
  }
  return 0;
}

double UTL_GETVAL_CDM(const CDMATRIX& a, int ir, int ic) {
  // Outside the matrix nothing is stored; the check keeps ICOL in bounds.
  if (ic < 1 || ic > a.NC || ir < 1 || ir > a.NR) return 0.0;
  int k = a.ICOL[ic - 1];
  if (k <= 0 || k > a.NNZ) return 0.0;
  const std::int64_t target = position_of(ir, ic, a.NR);
  for (; k <= a.NNZ; ++k) {
    const std::int64_t pos = a.IPOS[k - 1];
    if (pos == target) return a.DVAL[k - 1];
    // Stops at the first position beyond the target, so this lookup, unlike UTL_GETPOS_CDM, needs
    // the rows within a column to ascend.
    if (pos > target) return 0.0;
  }
  return 0.0;
}

int UTL_GETCOL_CDM(const CDMATRIX& a, int k) {
  if (k < 1 || k > a.NNZ) return 0;
  return position_col(a.IPOS[k - 1], a.NR);
}

void UTL_ARR2CDMATRIX_D(RunContext& ctx, int nr, int nc, std::span<const double> array, CDMATRIX& a,
                        int capacity, std::string_view name) {
  if (nr < 1 || nc < 1) stop_with_console_message(ctx, "ERROR: NR or NC < 1 in UTL_ARR2CDMATRIX_D");
  const std::size_t size = static_cast<std::size_t>(nr) * static_cast<std::size_t>(nc);
  if (array.size() < size) UTL_PROGRAMMER_ERROR(ctx, "UTL_ARR2CDMATRIX_D");
  // Surplus elements are cut off so that they are not counted as entries.
  array = array.first(size);
  a.ARRAYNAME = matrix_name(name);
  // The old arrays are freed before ARRAY is read, so ARRAY must not be a view of A.DVAL.
  release(a);
  const int n = static_cast<int>(count_nonzero(array));
  allocate_for(a, n, capacity, nr, nc);
  int k = 0;
  for (int c = 1; c <= nc && k < n; ++c) {
    const double* column = array.data() + static_cast<std::size_t>(c - 1) * nr;
    for (int r = 1; r <= nr; ++r) {
      // The exact opposite of the test in count_nonzero, so this loop stores n entries, NaN
      // included, and stays within the arrays.
      if (column[r - 1] == 0.0) continue;
      a.DVAL[k] = column[r - 1];
      a.IPOS[k] = position_of(r, c, nr);
      ++k;
      // k is already advanced, so it is the entry's number from 1; only a column's first entry
      // sets it. The 2 x 3 array 0, 2, 0, 0, 0, 3 gives positions 2 and 6 and ICOL 1, 0, 2.
      if (a.ICOL[c - 1] == 0) a.ICOL[c - 1] = k;
    }
  }
}

// Puts the vector on the diagonal of a square matrix. The vector 4, 0, 5 gives positions 1 and 9
// and ICOL 1, 0, 2.
void UTL_VEC2CDMATRIX_D(RunContext& ctx, int ivec, std::span<const double> vec, CDMATRIX& a,
                        int capacity, std::string_view name) {
  if (ivec < 1) stop_with_console_message(ctx, "ERROR: IVEC<1 in UTL_VEC2CDMATRIX_D");
  if (vec.size() < static_cast<std::size_t>(ivec)) UTL_PROGRAMMER_ERROR(ctx, "UTL_VEC2CDMATRIX_D");
  vec = vec.first(ivec);
  a.ARRAYNAME = matrix_name(name);
  release(a);
  const int n = static_cast<int>(count_nonzero(vec));
  allocate_for(a, n, capacity, ivec, ivec);
  int k = 0;
  for (int i = 1; i <= ivec && k < n; ++i) {
    if (vec[i - 1] == 0.0) continue;
    a.DVAL[k] = vec[i - 1];
    a.IPOS[k] = position_of(i, i, ivec);
    ++k;
    a.ICOL[i - 1] = k;
  }
}

// A becomes the upper left block and B the lower right one. All of A's columns come before B's, so
// appending B's entries keeps the column order.
void UTL_COMBINESQMATRIX(RunContext& ctx, const CDMATRIX& a, const CDMATRIX& b, CDMATRIX& c,
                         std::string_view name) {
  if (a.NR != a.NC || b.NR != b.NC) {
    stop_with_console_message(
        ctx, "Programmer error: Matrix(ces) input to UTL_COMBINESQMATRIX is(are) not square");
  }
  // Built aside and moved in, so that C may safely be one of the inputs.
  CDMATRIX result;
  const int n = a.NR + b.NR;
  const int m = a.NNZ + b.NNZ;
  result.ARRAYNAME = matrix_name(name);
  result.IDIM = m;
  result.NNZ = m;
  result.NR = n;
  result.NC = n;
  result.DVAL.assign(m, 0.0);
  result.IPOS.assign(m, 0);
  result.ICOL.assign(n, 0);
  result.allocated = true;
  // A's entries keep their numbers, so ICOL is copied as it is. Positions are recomputed because
  // columns are now n long: with A 2 x 2 and n = 3, element (1, 2) moves from position 3 to 4.
  std::copy_n(a.ICOL.begin(), a.NR, result.ICOL.begin());
  for_each_entry(a, [&](int k, int row, int col) {
    result.DVAL[k - 1] = a.DVAL[k - 1];
    result.IPOS[k - 1] = position_of(row, col, n);
  });
  for (int j = 1; j <= b.NR; ++j) {
    const int first = b.ICOL[j - 1];
    // B's entries follow A's, so their numbers shift by A.NNZ, while 0 must stay 0 to mark an
    // empty column.
    result.ICOL[a.NR + j - 1] = first > 0 ? first + a.NNZ : 0;
  }
  for_each_entry(b, [&](int k, int row, int col) {
    result.DVAL[a.NNZ + k - 1] = b.DVAL[k - 1];
    result.IPOS[a.NNZ + k - 1] = position_of(row + a.NR, col + a.NR, n);
  });
  c = std::move(result);
}

void UTL_MATMULVEC_SUB_CDM_ODV_D(RunContext& ctx, int nrb, const CDMATRIX& a,
                                 std::span<const double> b, std::span<double> c) {
  if (a.NC != nrb) {
    stop_with_console_message(ctx,
                              "ERROR: Column dimension of compressed matrix does not match NRB "
                              "(UTL_MATMULVEC_SUB_CDM_ODV_D)");
  }
  if (b.size() < static_cast<std::size_t>(std::max(nrb, 0)) ||
      c.size() < static_cast<std::size_t>(std::max(a.NR, 0))) {
    UTL_PROGRAMMER_ERROR(ctx, "UTL_MATMULVEC_SUB_CDM_ODV_D");
  }
  // C is cleared before B is read, so the two must not overlap. Rows without entries stay 0.
  std::fill_n(c.begin(), std::max(a.NR, 0), 0.0);
  for_each_entry(a, [&](int k, int row, int col) { c[row - 1] += a.DVAL[k - 1] * b[col - 1]; });
}

void UTL_COPYCDMATRIX(CDMATRIX& dest, const CDMATRIX& source) {
  // Releasing dest would otherwise empty the source before it is copied.
  if (&dest == &source) return;
  release(dest);
  dest.ARRAYNAME = source.ARRAYNAME;
  dest.IDIM = source.IDIM;
  dest.NNZ = source.NNZ;
  dest.NR = source.NR;
  dest.NC = source.NC;
  const auto capacity = static_cast<std::size_t>(std::max(source.IDIM, 0));
  const auto columns = static_cast<std::size_t>(std::max(source.NC, 0));
  dest.DVAL.assign(source.DVAL.begin(),
                   source.DVAL.begin() + std::min(capacity, source.DVAL.size()));
  dest.IPOS.assign(source.IPOS.begin(),
                   source.IPOS.begin() + std::min(capacity, source.IPOS.size()));
  dest.ICOL.assign(source.ICOL.begin(),
                   source.ICOL.begin() + std::min(columns, source.ICOL.size()));
  // A source without arrays gives zero-filled ones of the right size.
  dest.DVAL.resize(capacity, 0.0);
  dest.IPOS.resize(capacity, 0);
  dest.ICOL.resize(columns, 0);
  // Set even if the source was not allocated, since dest now has its arrays.
  dest.allocated = true;
}

void UTL_DESTROYCDMATRIX(CDMATRIX& a) { release(a); }

}  // namespace kalvorin
