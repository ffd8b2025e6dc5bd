// The model-interface state and the routines that size and export it.
#include "model/model_interface.h"

#include <new>

#include "base/stop.h"
#include "input/text_util.h"
#include "input/words.h"

namespace kalvorin {

ModelInterfaceTable& model_interface() {
  static ModelInterfaceTable table;
  return table;
}

std::string shown_file_name(const std::string& file) { return UTL_QUOTEIFBLANK(trim_right(file)); }

void reset_model_interface() { model_interface() = ModelInterfaceTable{}; }

void MIO_INI_ALLOC(int& ifail, int npt) {
  ifail = 0;
  if (npt < 1) {
    set_error_text("Error in subroutine MIO_INI_ALLOC: Variable NPT must be supplied as positive.");
    ifail = 1;
    return;
  }
  ModelInterfaceTable& mio = model_interface();
  if (mio.value_texts_allocated) return;
  try {
    mio.parameter_value_text.assign(static_cast<std::size_t>(npt), std::string());
  } catch (const std::bad_alloc&) {
    set_error_text(
        "Error in subroutine MIO_INI_ALLOC: CANNOT ALLOCATE SUFFICIENT MEMORY TO STORE MODEL "
        "INTERFACE WORK ARRAYS.");
    ifail = 1;
    return;
  }
  mio.value_texts_allocated = true;
}

void MIO_INI_DIMS(long& ncharacters, int& nlines, int& nmodin, int& nmodout, int& nlineadvance) {
  const ModelInterfaceTable& mio = model_interface();
  ncharacters = mio.instructions.total_characters;
  nlines = mio.instructions.line_count;
  nmodin = mio.NMODIN();
  nmodout = mio.NMODOUT();
  nlineadvance = mio.instructions.line_advance_count;
}

void MIO_INI_ARRAYS(int& ifail, long ncharacters, int nlines, int nmodin, int nmodout,
                    ModelInterfaceCopies& copies) {
  ifail = 0;
  const ModelInterfaceTable& mio = model_interface();
  if (nmodin == mio.NMODIN()) {
    copies.MODINFILE = mio.MODINFILE;
    copies.TEMPLATEFILE = mio.TEMPLATEFILE;
  } else {
    ifail = 1;
  }
  if (nmodout == mio.NMODOUT()) {
    copies.MODOUTFILE = mio.MODOUTFILE;
    copies.INSTRUCTIONFILE = mio.INSTRUCTIONFILE;
    copies.marker_delimiter = mio.marker_delimiter;
    copies.CATEGORY = mio.CATEGORY;
  } else {
    ifail = 1;
  }
  if (ncharacters == mio.instructions.total_characters) {
    copies.instruction_text = mio.instructions.text;
  } else {
    ifail = 1;
  }
  if (nlines == mio.instructions.line_count) {
    copies.line_start = mio.instructions.line_start;
  } else {
    ifail = 1;
  }
}

}  // namespace kalvorin
