// Installing the model-interface description, and the routines that size
// and export it.
#include "model/model_interface.h"

#include <new>
#include <utility>

#include "base/stop.h"
#include "base/text_util.h"
#include "input/words.h"

namespace kalvorin {

// Puts file lists and instruction text into a ModelInterfaceTable and prepares that table for
// export. The three installers check their arguments and do what may fail before they move
// anything in, so a refusal leaves the table as it was. Installing also drops what was derived
// from the former content: the findings of the template check, or the compiled instruction
// program. For the export, MIO_INI_DIMS supplies the counts that MIO_INI_ARRAYS compares with the
// table before copying, while MIO_INI_ALLOC creates the value texts once.
bool install_model_input_files(ModelInterfaceTable& mio, std::vector<std::string> model_input_files,
                               std::vector<std::string> templates) {
  if (model_input_files.size() != templates.size()) return false;
  try {
    // Made before the first move because it is the step that can run out of memory; the moves and
    // clears after it allocate nothing.
    std::vector<char> delimiters(model_input_files.size(), ' ');
    mio.MODINFILE = std::move(model_input_files);
    mio.TEMPLATEFILE = std::move(templates);
    mio.parameter_delimiter = std::move(delimiters);
    // Both were collected from the former templates, and the writer would otherwise fill the
    // spaces of the new ones by them.
    mio.template_space_parameters.clear();
    mio.template_parameter_names.clear();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool install_model_output_files(ModelInterfaceTable& mio,
                                std::vector<std::string> model_output_files,
                                std::vector<std::string> instruction_files,
                                std::vector<std::string> categories,
                                std::vector<char> marker_delimiters) {
  const std::size_t n = model_output_files.size();
  if (instruction_files.size() != n || categories.size() != n) return false;
  // An empty list means that no delimiters are given; otherwise there must be one for each output
  // file.
  if (!marker_delimiters.empty() && marker_delimiters.size() != n) return false;
  try {
    if (marker_delimiters.empty()) marker_delimiters.assign(n, ' ');
    // Changes only the local copies, so running out of memory here still leaves MIO untouched.
    for (std::string& category : categories) category = to_upper(category);
    mio.MODOUTFILE = std::move(model_output_files);
    mio.INSTRUCTIONFILE = std::move(instruction_files);
    mio.CATEGORY = std::move(categories);
    mio.marker_delimiter = std::move(marker_delimiters);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool install_instructions(ModelInterfaceTable& mio, std::string text, std::vector<int> line_start) {
  // Each start must be at least 1 and not beyond the next one; the last may be one past the text.
  // With 9 characters and starts {1, 4} the limits are 4 and 10. Equal starts are accepted and
  // describe an empty line.
  for (std::size_t i = 0; i < line_start.size(); ++i) {
    const long start = line_start[i];
    const long limit =
        i + 1 < line_start.size() ? line_start[i + 1] : static_cast<long>(text.size()) + 1;
    if (start < 1 || start > limit) return false;
  }
  InstructionSet& set = mio.instructions;
  // The sizes are taken before the moves, after which the arguments no longer hold their content.
  set.total_characters = static_cast<long>(text.size());
  set.line_count = static_cast<int>(line_start.size());
  set.text = std::move(text);
  set.line_start = std::move(line_start);
  // The program was compiled from the former text; without it the next extraction compiles the new
  // one.
  set.program.reset();
  return true;
}

// Trimmed first, so that trailing blanks alone do not lead to quotes.
std::string shown_file_name(const std::string& file) { return UTL_QUOTEIFBLANK(trim_right(file)); }

void MIO_INI_ALLOC(RunContext& ctx, ModelInterfaceTable& mio, int& ifail, int npt) {
  ifail = 0;
  if (npt < 1) {
    set_error_text(ctx,
                   "Error in subroutine MIO_INI_ALLOC: Variable NPT must be supplied as positive.");
    ifail = 1;
    return;
  }
  // Comes after the check of NPT, so a count below 1 fails even when the texts exist. Existing
  // texts keep their size whatever NPT is now.
  if (mio.value_texts_allocated) return;
  try {
    mio.parameter_value_text.assign(static_cast<std::size_t>(npt), std::string());
  } catch (const std::bad_alloc&) {
    set_error_text(
        ctx,
        "Error in subroutine MIO_INI_ALLOC: CANNOT ALLOCATE SUFFICIENT MEMORY TO STORE MODEL "
        "INTERFACE WORK ARRAYS.");
    ifail = 1;
    return;
  }
  // Set only after success, so a failed call can be repeated.
  mio.value_texts_allocated = true;
}

ModelInterfaceCounts MIO_INI_DIMS(const ModelInterfaceTable& mio) {
  ModelInterfaceCounts counts;
  counts.NINSTCHARS = static_cast<int>(mio.instructions.total_characters);
  counts.NINSTLINES = mio.instructions.line_count;
  counts.NMODIN = mio.NMODIN();
  counts.NMODOUT = mio.NMODOUT();
  counts.NLINEADV = mio.instructions.line_advance_count;
  return counts;
}

void MIO_INI_ARRAYS(const ModelInterfaceTable& mio, int& ifail, const ModelInterfaceCounts& counts,
                    ModelInterfaceTable& copy) {
  // Cleared once and from here on only raised: a group that matches later does not hide an earlier
  // mismatch.
  ifail = 0;
  if (counts.NMODIN == mio.NMODIN()) {
    copy.MODINFILE = mio.MODINFILE;
    copy.TEMPLATEFILE = mio.TEMPLATEFILE;
  } else {
    ifail = 1;
  }
  if (counts.NMODOUT == mio.NMODOUT()) {
    copy.MODOUTFILE = mio.MODOUTFILE;
    copy.INSTRUCTIONFILE = mio.INSTRUCTIONFILE;
    copy.marker_delimiter = mio.marker_delimiter;
    copy.CATEGORY = mio.CATEGORY;
  } else {
    // The arrays of this group in COPY are not cleared; they keep what COPY held before the call.
    ifail = 1;
  }
  InstructionSet& instructions = copy.instructions;
  if (counts.NINSTCHARS == mio.instructions.total_characters) {
    instructions.text = mio.instructions.text;
    instructions.total_characters = mio.instructions.total_characters;
  } else {
    ifail = 1;
  }
  // Checked apart from the text, so COPY can receive line starts without the text they point into;
  // IFAIL must be looked at before COPY is used. The compiled program is not copied.
  if (counts.NINSTLINES == mio.instructions.line_count) {
    instructions.line_start = mio.instructions.line_start;
    instructions.line_count = mio.instructions.line_count;
    instructions.line_advance_count = mio.instructions.line_advance_count;
  } else {
    ifail = 1;
  }
}

}  // namespace kalvorin
