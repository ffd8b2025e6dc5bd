// The model-interface description: the model input and output file lists,
// the template and instruction file names, their delimiters and categories,
// the texts last written for the parameter values and the stored
// instruction set. One value per program (or runner), installed once and
// passed by reference to the template writer and the extraction. Also the
// routines that size and export it for the parallel runs.
#ifndef KALVORIN_MODEL_MODEL_INTERFACE_H_
#define KALVORIN_MODEL_MODEL_INTERFACE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"
#include "model/instruction_program.h"

namespace kalvorin {

class ThreadTeam;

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
  int ndep = 0;  // observations the extraction is sized for
  // Compiled by the first extraction from the stored text; never changed
  // after, and dropped whenever a new text is installed.
  std::shared_ptr<const InstructionProgram> program;
  // Started by the first extraction long enough to share its conversions,
  // and kept for the runs after it.
  std::shared_ptr<ThreadTeam> extraction_team;
  // The lines of a batch of value lines and the values they replace, kept
  // sized from one run to the next instead of made again for every run.
  std::vector<std::string_view> value_line_views;
  std::vector<double> replaced_values;
};

struct ModelInterfaceTable {
  std::vector<std::string> MODINFILE;
  std::vector<std::string> TEMPLATEFILE;
  std::vector<char> parameter_delimiter;  // blank until the template header is read
  // Parameter of each space of each template, in the order the check met
  // them: the writer tries these first and searches only when one differs.
  std::vector<std::vector<int>> template_space_parameters;
  // The parameter names of the check, upper case: the writer fills its
  // spaces by them without upper-casing on every run.
  std::vector<std::string> template_parameter_names;
  std::vector<std::string> MODOUTFILE;
  std::vector<std::string> INSTRUCTIONFILE;
  std::vector<char> marker_delimiter;  // blank until the instruction header is read
  std::vector<std::string> CATEGORY;   // upper case, at most 6 characters
  std::vector<std::string> parameter_value_text;
  bool value_texts_allocated = false;
  // Model input files are made anew instead of written over in place: in a
  // runner's directory, which others may reach, one may be a planted link.
  bool fresh_input_files = false;
  InstructionSet instructions;

  int NMODIN() const { return static_cast<int>(MODINFILE.size()); }
  int NMODOUT() const { return static_cast<int>(MODOUTFILE.size()); }
};

// The one way to install the file lists, for the block path and for a
// runner that receives the same arrays. Each returns false, changing
// nothing, when the lists differ in length or cannot be stored.
//
// Model input files and their templates (parameter delimiters blank until
// the templates are checked).
bool install_model_input_files(ModelInterfaceTable& mio, std::vector<std::string> model_input_files,
                               std::vector<std::string> templates);

// Model output files, their instruction files and categories (upper-cased
// here), and the marker delimiters: blank until the instruction headers are
// read when none are given.
bool install_model_output_files(ModelInterfaceTable& mio,
                                std::vector<std::string> model_output_files,
                                std::vector<std::string> instruction_files,
                                std::vector<std::string> categories,
                                std::vector<char> marker_delimiters = {});

// The stored instruction text and the 1-based start of each of its lines;
// the extraction compiles it on first use.
bool install_instructions(ModelInterfaceTable& mio, std::string text, std::vector<int> line_start);

// FILE as messages name it: trailing blanks dropped, quoted when it holds a blank.
std::string shown_file_name(const std::string& file);

// Allocates NPT parameter value texts; nothing when they already exist.
// A failure is said in the context's ERROR_TEXT.
void MIO_INI_ALLOC(RunContext& ctx, ModelInterfaceTable& mio, int& ifail, int npt);

// The counts of a model interface and of the runs made with it, in the
// order the description sent to a runner holds them. MIO_INI_DIMS fills
// those of the interface itself (NINSTCHARS, NINSTLINES, NMODIN, NMODOUT,
// NLINEADV); the others belong to the runs (parameters, number settings,
// categories read, observations).
struct ModelInterfaceCounts {
  int NINSTCHARS = 0;  // characters of the stored instruction text
  int NINSTLINES = 0;  // stored instruction lines
  int NMODIN = 0;
  int NMODOUT = 0;
  int NPT = 0;
  int NOPOINT = 0;
  int DOUBLEFLAG = 0;
  int NCATEGORIES = 0;
  int NEXTRACT = 0;
  int NLINEADV = 0;  // line-advance instruction lines
};
ModelInterfaceCounts MIO_INI_DIMS(const ModelInterfaceTable& mio);

// Copies the file lists, categories, marker delimiters and instructions of
// MIO into COPY, the description the parallel dispatcher sends; the
// parameter delimiters are not exported. Each size of COUNTS is checked
// against MIO's own; arrays of a size that differs are not copied and IFAIL
// becomes 1.
void MIO_INI_ARRAYS(const ModelInterfaceTable& mio, int& ifail, const ModelInterfaceCounts& counts,
                    ModelInterfaceTable& copy);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_MODEL_INTERFACE_H_
