// Fuzz target of the matrix files. The input is a matrix file, optionally
// followed, after a line of "~~~~", by a file "values.txt" that an
// OPEN/CLOSE control record may name. Matrices are read one after the other
// as the MATRIX_FILES reader reads them, until the file gives no more; each
// must be a well-formed compressed matrix.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "fuzz_support.h"
#include "matrix/cd_matrix.h"
#include "matrix/matrix_files.h"
#include "platform/units.h"

namespace kalvorin::fuzz {
namespace {

constexpr int kMatrixUnit = 30;
constexpr int kMostMatrices = 8;

// Entries in strictly ascending positions inside the matrix, and the first
// entry of each column where ICOL says.
void check_matrix(const CDMATRIX& a) {
  require(a.NR >= 1 && a.NC >= 1, "matrix without rows or columns");
  require(a.NNZ >= 0 && a.NNZ <= a.IDIM && a.IPOS.size() >= static_cast<std::size_t>(a.NNZ) &&
              a.DVAL.size() >= static_cast<std::size_t>(a.NNZ) &&
              a.ICOL.size() == static_cast<std::size_t>(a.NC),
          "matrix arrays of the wrong size");
  require(a.ARRAYNAME.size() <= kMatrixNameLength, "matrix name longer than 12");
  const std::int64_t size = static_cast<std::int64_t>(a.NR) * a.NC;
  std::vector<int> first(a.NC, 0);
  for (int k = 1; k <= a.NNZ; ++k) {
    const std::int64_t pos = a.IPOS[k - 1];
    require(pos >= 1 && pos <= size, "entry outside the matrix");
    require(k == 1 || pos > a.IPOS[k - 2], "entries not in ascending positions");
    int& column_first = first[position_col(pos, a.NR) - 1];
    if (column_first == 0) column_first = k;
  }
  require(first == a.ICOL, "ICOL does not hold the first entry of each column");
}

}  // namespace
}  // namespace kalvorin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kalvorin;
  fuzz::start_input();
  RunContext& ctx = fuzz::input_context();
  std::vector<std::string_view> files =
      fuzz::split_files({reinterpret_cast<const char*>(data), size}, 2);
  fuzz::write_input("matrix.txt", files[0]);
  fuzz::write_input("values.txt", files[1]);
  if (ctx.units.open(fuzz::kMatrixUnit, "matrix.txt", FileStatus::kOld, FileAction::kRead) != 0)
    return 0;
  for (int i = 0; i < fuzz::kMostMatrices; ++i) {
    CDMATRIX a;
    if (!fuzz::run_reader(
            [&] { UTL_READMATRIX_CDM(ctx, fuzz::kMatrixUnit, IOUT, a); }))
      break;
    fuzz::check_matrix(a);
  }
  return 0;
}
