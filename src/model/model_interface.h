// The model-interface state: the model input and output file lists, the
// template and instruction file names, their delimiters and categories, the
// texts last written for the parameter values and the stored instruction
// set. Also the routines that size and export it for the parallel runs.
#ifndef KALVORIN_MODEL_MODEL_INTERFACE_H_
#define KALVORIN_MODEL_MODEL_INTERFACE_H_

#include <string>
#include <vector>

#include "model/instruction_program.h"

namespace kalvorin {

inline constexpr std::size_t kFileNameLength = 2000;
inline constexpr std::size_t kCategoryLength = 6;
inline constexpr std::size_t kParameterTextLength = 23;

// The instructions of every instruction file, stored one after the other.
struct InstructionSet {
  std::string text;             // all stored lines concatenated
  std::vector<int> line_start;  // 1-based position of each line's first character
  long total_characters = 0;    // sizes measured by the first pass
  int line_count = 0;
  int line_advance_count = 0;
  bool allocated = false;
  int ndep = 0;                // observations the extraction caches are sized for
  InstructionProgram program;  // items compiled by the first extraction
};

struct ModelInterfaceTable {
  std::vector<std::string> MODINFILE;
  std::vector<std::string> TEMPLATEFILE;
  std::vector<char> parameter_delimiter;  // blank until the template header is read
  // Parameter of each space of each template, in the order the check met
  // them: the writer tries these first and searches only when one differs.
  std::vector<std::vector<int>> template_space_parameters;
  std::vector<std::string> MODOUTFILE;
  std::vector<std::string> INSTRUCTIONFILE;
  std::vector<char> marker_delimiter;  // blank until the instruction header is read
  std::vector<std::string> CATEGORY;   // upper case, at most 6 characters
  std::vector<std::string> parameter_value_text;
  bool value_texts_allocated = false;
  InstructionSet instructions;

  int NMODIN() const { return static_cast<int>(MODINFILE.size()); }
  int NMODOUT() const { return static_cast<int>(MODOUTFILE.size()); }
};

// The module's one table.
ModelInterfaceTable& model_interface();

// FILE as messages name it: trailing blanks dropped, quoted when it holds a blank.
std::string shown_file_name(const std::string& file);

// Empties the table (between tests; the program never releases it early).
void reset_model_interface();

// Allocates NPT parameter value texts; nothing when they already exist.
void MIO_INI_ALLOC(int& ifail, int npt);

// Sizes the caller needs for MIO_INI_ARRAYS.
void MIO_INI_DIMS(long& ncharacters, int& nlines, int& nmodin, int& nmodout, int& nlineadvance);

// Copies of the model-interface arrays for the parallel dispatcher. Each
// size is checked against the module's own; arrays of a size that differs
// are not copied and IFAIL becomes 1.
struct ModelInterfaceCopies {
  std::vector<std::string> CATEGORY;
  std::string instruction_text;
  std::vector<std::string> INSTRUCTIONFILE;
  std::vector<int> line_start;
  std::vector<std::string> MODINFILE;
  std::vector<std::string> MODOUTFILE;
  std::vector<char> marker_delimiter;
  std::vector<std::string> TEMPLATEFILE;
};
void MIO_INI_ARRAYS(int& ifail, long ncharacters, int nlines, int nmodin, int nmodout,
                    ModelInterfaceCopies& copies);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_MODEL_INTERFACE_H_
