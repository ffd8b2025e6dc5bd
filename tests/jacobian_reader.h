// A reader of the binary Jacobian written from its layout alone, for the
// tests: three 32-bit counts, 12-byte elements, then the names.
#ifndef KALVORIN_TESTS_JACOBIAN_READER_H_
#define KALVORIN_TESTS_JACOBIAN_READER_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

namespace kalvorin::testing {

// Decodes a binary Jacobian loaded whole into a string. read_jacobian takes the three counts, then
// moves one offset through elements, column names and row names, so each section is found only by
// the sizes of those before it.
struct JacobianFile {
  std::int32_t columns = 0, rows = 0, stored = 0;  // as written: negative counts
  std::map<std::pair<int, int>, double> elements;  // (row, column) from 1
  std::vector<std::string> column_names, row_names;
  std::size_t bytes_left = 0;
};

inline std::int32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t u = 0;
  // Highest byte first, so the file is read as little-endian on any host; at() throws if the data
  // ends early.
  for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(b.at(at + k));
  return static_cast<std::int32_t>(u);
}

inline double le64(const std::string& b, std::size_t at) {
  std::uint64_t u = 0;
  for (int k = 7; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(b.at(at + k));
  double v = 0.0;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

inline JacobianFile read_jacobian(const std::string& path) {
  const std::string b = testing::read_file(path);
  JacobianFile j;
  j.columns = le32(b, 0);
  j.rows = le32(b, 4);
  j.stored = le32(b, 8);
  const int nrow = -j.rows;
  std::size_t at = 12;
  for (int e = 0; e < j.stored; ++e, at += 12) {
    const int k = le32(b, at);
    // The index runs down the columns: with 3 rows, k = 5 is row 2, column 2. A repeated index
    // keeps the last value.
    j.elements[{(k - 1) % nrow + 1, (k - 1) / nrow + 1}] = le64(b, at + 4);
  }
  for (int c = 0; c < -j.columns; ++c, at += 12) j.column_names.push_back(b.substr(at, 12));
  for (int r = 0; r < nrow; ++r, at += 20) j.row_names.push_back(b.substr(at, 20));
  // A last name cut short puts the offset past the end; min then gives 0 instead of an unsigned
  // wrap.
  j.bytes_left = b.size() - std::min(b.size(), at);
  return j;
}

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_JACOBIAN_READER_H_
