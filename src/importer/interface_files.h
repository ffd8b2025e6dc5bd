// Converted copies of the files a PEST problem names beside its control
// file: templates ("ptf" header), instruction files ("pif" header) and the
// covariance matrix files of observation groups.
#ifndef KALVORIN_IMPORTER_INTERFACE_FILES_H_
#define KALVORIN_IMPORTER_INTERFACE_FILES_H_

#include <string>
#include <string_view>
#include <vector>

namespace kalvorin::importer {

// The template with the header "vtf" and the same delimiter; every other
// line as it stands. Throws ImportFailure naming the line for a file
// without the header, unbalanced delimiters, a space narrower than three
// characters or blank, and a name that is not one of PARAMETERS (any case).
std::string convert_template(std::string_view text, const std::string& file,
                             const std::vector<std::string>& parameters);

// The instruction file with the header "vif" and the same marker; lines
// that hold no instruction are left out, every other line stays as it
// stands. Each item is checked, and every observation it names must be one
// of OBSERVATIONS (any case): an item that is no instruction throws
// ImportFailure naming the file and the line.
std::string convert_instructions(std::string_view text, const std::string& file,
                                 const std::vector<std::string>& observations);

// A square matrix with a name for each row (and column).
struct NamedMatrix {
  std::size_t order = 0;
  std::vector<double> values;  // row by row
  std::vector<std::string> names;
  double at(std::size_t row, std::size_t column) const { return values[row * order + column]; }
};

// A PEST matrix file: "NROW NCOL ICODE", the values (only the diagonal when
// ICODE is -1), then the names after "* row and column names" (or after
// "* row names" and "* column names", which must agree). Throws
// ImportFailure naming the line for anything else, and for a matrix that is
// not square or not symmetric.
NamedMatrix read_pest_matrix(std::string_view text, const std::string& file);

// The matrix as a complete matrix named MATRIX_NAME, its rows and columns
// in the order of MEMBERS, which must be its names in some order (any
// case). SOURCE names the file in the first comment and in messages.
std::string complete_matrix_file(const NamedMatrix& matrix, const std::string& matrix_name,
                                 const std::vector<std::string>& members,
                                 const std::string& source);

// VALUE written so that it reads back as the same double.
std::string exact_number(double value);

}  // namespace kalvorin::importer

#endif  // KALVORIN_IMPORTER_INTERFACE_FILES_H_
