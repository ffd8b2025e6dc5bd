// Reading and echoing the model file lists.
#include "model/model_files.h"

#include <new>
#include <utility>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/block_reader.h"
#include "input/filters.h"
#include "input/key_item_list.h"
#include "model/model_interface.h"
#include "platform/output.h"

namespace kalvorin {
namespace {

// Reads a required block into HEAD; the number of entries.
int read_file_block(RunContext& ctx, int in, int iout, const char* label,
                    const std::vector<std::string>& columns, KeyItemListPtr& head) {
  // Turns the two file-list blocks into the arrays of a ModelInterfaceTable and echoes them. Each
  // MIO_INI routine reads its block into an entry list, copies the list column by column into
  // vectors sized beforehand, releases the list and hands the vectors to the matching install
  // function, so the table is filled only after the whole block has been read. Errors leave
  // through stop_with, which does not return. category_number stands apart: it looks up a stored
  // category without touching the table.
  BlockEntries entries = UTL_READBLOCK(ctx, {.label = label,
                                             .inunit = in,
                                             .iout = iout,
                                             .keyitem = columns[0],
                                             .default_order = columns});
  head = std::move(entries.head);
  return entries.number;
}

// Copies column KEYITEM of every entry into NAMES (a text filter rejects no
// value).
void copy_column(RunContext& ctx, const KeyItemListPtr& head, const char* keyitem, int n,
                 std::vector<std::string>& names, std::size_t length) {
  // NAMES must already hold N elements with their defaults: an entry that lacks the column keeps
  // its default. Longer values are cut to LENGTH.
  UTL_FILTERLIST_C(ctx, head, {.keyitem = keyitem, .ndim = n, .length = length}, names);
}

[[noreturn]] void stop_with(RunContext& ctx, const std::string& message) {
  // The text is set first because UTL_STOP leaves by an exception, and whoever catches it finds
  // the message in the context.
  set_error_text(ctx, message);
  UTL_STOP(ctx);
}

std::string cannot_store_message(const char* routine) {
  return std::string("Error in subroutine ") + routine +
         ": cannot allocate sufficient memory to store model-interface filenames.";
}

// Runs ALLOCATE; an allocation failure of ROUTINE stops the run.
template <typename Allocate>
void allocate_or_stop(RunContext& ctx, const char* routine, Allocate&& allocate) {
  // Only std::bad_alloc is turned into a stop; any other exception passes through unchanged.
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    stop_with(ctx, cannot_store_message(routine));
  }
}

// Two empty lines, the title, an empty line.
void echo_title(RunContext& ctx, int iout, const char* title) {
  write_line(ctx, iout, "");
  write_line(ctx, iout, "");
  write_line(ctx, iout, title);
  write_line(ctx, iout, "");
}

}  // namespace

void MIO_INI_INPUTFILES(RunContext& ctx, ModelInterfaceTable& mio, int in, int iout) {
  KeyItemListPtr head;
  const int n =
      read_file_block(ctx, in, iout, "MODEL_INPUT_FILES", {"MODINFILE", "TEMPLATEFILE"}, head);
  // Checked before the count is used as a vector size, where a negative number would turn into a
  // huge one.
  if (n < 1) stop_with(ctx, "Error: No model-input files were specified.");
  std::vector<std::string> modin, templates;
  allocate_or_stop(ctx, "MIO_INI_INPUTFILES", [&] {
    // Both columns get the same length, which install_model_input_files requires. An empty string
    // remains where an entry gives no template.
    modin.assign(n, std::string());
    templates.assign(n, std::string());
  });
  copy_column(ctx, head, "MODINFILE", n, modin, kFileNameLength);
  copy_column(ctx, head, "TEMPLATEFILE", n, templates, kFileNameLength);
  // The names have been copied out, so the list is no longer needed.
  UTL_RELEASELIST(head);
  // The installer reports by its result instead of an exception. The vectors are moved away here,
  // which is why the echo below reads from MIO.
  if (!install_model_input_files(mio, std::move(modin), std::move(templates)))
    stop_with(ctx, cannot_store_message("MIO_INI_INPUTFILES"));
  // The level affects the echo only; the lists are installed by now.
  if (ctx.VERBOSE < 3) return;
  echo_title(ctx, iout, " MODEL-INPUT AND CORRESPONDING TEMPLATE FILES:");
  for (int i = 0; i < n; ++i) {
    write_line(ctx, iout,
               " Model-input file: " + trim_right(mio.MODINFILE[i]) +
                   "   Template file: " + trim_right(mio.TEMPLATEFILE[i]));
  }
}

void MIO_INI_OUTPUTFILES(RunContext& ctx, ModelInterfaceTable& mio, int in, int iout) {
  KeyItemListPtr head;
  const int n = read_file_block(ctx, in, iout, "MODEL_OUTPUT_FILES",
                                {"MODOUTFILE", "INSTRUCTIONFILE", "CATEGORY"}, head);
  if (n < 1) stop_with(ctx, "Error: No model-output files were specified.");
  std::vector<std::string> modout, instruction_files, categories;
  allocate_or_stop(ctx, "MIO_INI_OUTPUTFILES", [&] {
    modout.assign(n, std::string());
    instruction_files.assign(n, std::string());
    // "0" stands for no category given; category_number maps it to 1 when a single category is
    // accepted.
    categories.assign(n, "0");
  });
  copy_column(ctx, head, "MODOUTFILE", n, modout, kFileNameLength);
  copy_column(ctx, head, "INSTRUCTIONFILE", n, instruction_files, kFileNameLength);
  // Cut to six characters here and upper-cased by the installer: "observation" ends up as
  // "OBSERV".
  copy_column(ctx, head, "CATEGORY", n, categories, kCategoryLength);
  UTL_RELEASELIST(head);
  // No marker delimiters are passed, so the installer sets a blank for each file.
  if (!install_model_output_files(mio, std::move(modout), std::move(instruction_files),
                                  std::move(categories)))
    stop_with(ctx, cannot_store_message("MIO_INI_OUTPUTFILES"));
  if (ctx.VERBOSE < 3) return;
  echo_title(ctx, iout, " MODEL-OUTPUT AND CORRESPONDING INSTRUCTION FILES:");
  for (int j = 0; j < n; ++j) {
    // File names are printed without trailing blanks, while the category is fitted to six
    // characters: "0" is followed by five blanks.
    write_line(ctx, iout,
               " Model-output file: " + trim_right(mio.MODOUTFILE[j]) +
                   "   Instruction file: " + trim_right(mio.INSTRUCTIONFILE[j]) +
                   "   Category: " + fit(mio.CATEGORY[j], kCategoryLength));
  }
}

int category_number(const std::string& category, const std::vector<std::string>& accepted) {
  const std::string mine = trim_right(category);
  // With one accepted category "0" can only mean that one. With two or more it would be ambiguous,
  // so it gets no special treatment below.
  if (accepted.size() == 1) return (mine == "0" || same_upper(mine, accepted[0])) ? 1 : 0;
  for (std::size_t k = 0; k < accepted.size(); ++k) {
    // The first match wins if a category is listed twice. With {"OBS", "PRED"}, "PRED" is found at
    // k = 1 and gives 2; an empty list gives 0.
    if (same_upper(mine, accepted[k])) return static_cast<int>(k) + 1;
  }
  return 0;
}

}  // namespace kalvorin
