// Reading and echoing the model file lists.
#include "model/model_files.h"

#include <new>

#include "base/run_settings.h"
#include "base/stop.h"
#include "input/block_reader.h"
#include "input/filters.h"
#include "input/key_item_list.h"
#include "input/text_util.h"
#include "model/model_interface.h"
#include "platform/output.h"

namespace kalvorin {
namespace {

// Reads a required block into HEAD; the number of entries.
int read_file_block(int in, int iout, const char* label, const std::vector<std::string>& columns,
                    KeyItemListPtr& head) {
  KeyItemList* tail = nullptr;
  int number = 0;
  UTL_READBLOCK(static_cast<int>(columns.size()), label, columns, in, iout, columns[0], true, head,
                tail, number);
  return number;
}

// Copies column KEYITEM of every entry into NAMES; stops when the filter
// reports an error.
void copy_column(const KeyItemListPtr& head, int iout, const char* keyitem, int n,
                 std::vector<std::string>& names, std::size_t length) {
  int nerr = 0;
  int noverflow = 0;
  UTL_FILTERLIST_C(head, iout, keyitem, n, nerr, names, noverflow, 1, 1, length);
  if (nerr > 0) UTL_STOP();
}

[[noreturn]] void stop_with(const std::string& message) {
  set_error_text(message);
  UTL_STOP();
}

// Runs ALLOCATE; an allocation failure of ROUTINE stops the run.
template <typename Allocate>
void allocate_or_stop(const char* routine, Allocate&& allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    stop_with(std::string("Error in subroutine ") + routine +
              ": cannot allocate sufficient memory to store model-interface filenames.");
  }
}

// Two empty lines, the title, an empty line.
void echo_title(int iout, const char* title) {
  write_line(iout, "");
  write_line(iout, "");
  write_line(iout, title);
  write_line(iout, "");
}

}  // namespace

void MIO_INI_INPUTFILES(int in, int iout) {
  KeyItemListPtr head;
  const int n = read_file_block(in, iout, "MODEL_INPUT_FILES", {"MODINFILE", "TEMPLATEFILE"}, head);
  if (n < 1) stop_with("Error: No model-input files were specified.");
  ModelInterfaceTable& mio = model_interface();
  allocate_or_stop("MIO_INI_INPUTFILES", [&] {
    mio.MODINFILE.assign(n, std::string());
    mio.TEMPLATEFILE.assign(n, std::string());
    mio.parameter_delimiter.assign(n, ' ');
  });
  copy_column(head, iout, "MODINFILE", n, mio.MODINFILE, kFileNameLength);
  copy_column(head, iout, "TEMPLATEFILE", n, mio.TEMPLATEFILE, kFileNameLength);
  UTL_RELEASELIST(head);
  if (VERBOSE < 3) return;
  echo_title(iout, " MODEL-INPUT AND CORRESPONDING TEMPLATE FILES:");
  for (int i = 0; i < n; ++i) {
    write_line(iout, " Model-input file: " + trim_right(mio.MODINFILE[i]) +
                         "   Template file: " + trim_right(mio.TEMPLATEFILE[i]));
  }
}

void MIO_INI_OUTPUTFILES(int in, int iout) {
  KeyItemListPtr head;
  const int n = read_file_block(in, iout, "MODEL_OUTPUT_FILES",
                                {"MODOUTFILE", "INSTRUCTIONFILE", "CATEGORY"}, head);
  if (n < 1) stop_with("Error: No model-output files were specified.");
  ModelInterfaceTable& mio = model_interface();
  allocate_or_stop("MIO_INI_OUTPUTFILES", [&] {
    mio.MODOUTFILE.assign(n, std::string());
    mio.INSTRUCTIONFILE.assign(n, std::string());
    mio.marker_delimiter.assign(n, ' ');
    mio.CATEGORY.assign(n, "0");
  });
  copy_column(head, iout, "MODOUTFILE", n, mio.MODOUTFILE, kFileNameLength);
  copy_column(head, iout, "INSTRUCTIONFILE", n, mio.INSTRUCTIONFILE, kFileNameLength);
  copy_column(head, iout, "CATEGORY", n, mio.CATEGORY, kCategoryLength);
  for (std::string& category : mio.CATEGORY) category = to_upper(category);
  UTL_RELEASELIST(head);
  if (VERBOSE < 3) return;
  echo_title(iout, " MODEL-OUTPUT AND CORRESPONDING INSTRUCTION FILES:");
  for (int j = 0; j < n; ++j) {
    write_line(iout, " Model-output file: " + trim_right(mio.MODOUTFILE[j]) +
                         "   Instruction file: " + trim_right(mio.INSTRUCTIONFILE[j]) +
                         "   Category: " + fit(mio.CATEGORY[j], kCategoryLength));
  }
}

int category_number(const std::string& category, const std::vector<std::string>& accepted) {
  const std::string mine = trim_right(category);
  if (accepted.size() == 1) return (mine == "0" || same_upper(mine, accepted[0])) ? 1 : 0;
  for (std::size_t k = 0; k < accepted.size(); ++k) {
    if (same_upper(mine, accepted[k])) return static_cast<int>(k) + 1;
  }
  return 0;
}

}  // namespace kalvorin
