// UTL_READBLOCK: the search for a block's BEGIN line, the choice of its
// format, the check of its END line, and the FILES format.
#include "input/block_reader.h"

#include "base/stop.h"
#include "base/text_util.h"
#include "input/block_formats.h"
#include "input/number_format.h"
#include "input/words.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// Finds a labelled block on an input unit, picks a format reader by the third word of its BEGIN
// line, and checks the line on which the block ended. A BlockRead carries the state from step to
// step: the search leaves the BEGIN line in block.line, the format reader replaces it with the
// line that ended the block, and the END check judges that one. A FILES block calls UTL_READBLOCK
// again for each named file with the same BlockEntries, so that the entries of all files form one
// chain. Errors are written first and then end in UTL_STOP.
constexpr std::size_t kLabelLength = 40;

// Stops the run when a label or keyitem argument is longer than 40.
void check_argument_length(RunContext& ctx, std::string_view value, const char* argument,
                           int iout) {
  // Trailing blanks do not count: 40 letters followed by three blanks pass, 41 letters stop the
  // run.
  if (trim_right_view(value).size() <= kLabelLength) return;
  write_lines(
      ctx, iout,
      {"", std::string(" Programmer error: ") + argument + " argument too long (UTL_READBLOCK)"});
  UTL_STOP(ctx);
}

// Finds the BEGIN line of the block. False when an optional block is absent.
bool find_begin_line(BlockRead& block, bool required) {
  // A required block is searched for through whatever stands before it, line by line. An optional
  // one is settled by the first line read: its own BEGIN line, another block's, other text or the
  // end of the file.
  while (true) {
    UTL_NEXTLINE(block.ctx, block.inunit, block.iout, block.line);
    // UTL_NEXTLINE passes over empty and comment lines, so a blank line here means the end of the
    // file.
    if (is_blank(block.line)) {
      if (!required) return false;
      write_lines(block.ctx, block.iout,
                  {"", " *** ERROR (UTL_READBLOCK): End-of-file encountered while looking for",
                   " " + block.label + " block"});
      UTL_STOP(block.ctx);
    }
    std::vector<std::string> words = leading_words(block.ctx, block.line, 2);
    const std::string first = block_word(words[0]);
    const std::string second = block_word(words[1]);
    if (first == "BEGIN" && second == block.label) return true;
    if (first == "BEGIN") {
      if (!required) {
        // The next reader must see this BEGIN line again.
        block.ctx.units.backspace(block.inunit);
        return false;
      }
      if (block.ctx.VERBOSE >= 2)
        write_line(block.ctx, block.iout,
                   " NOTE: Input block named \"" + second + "\" will be ignored.");
      // The note above depends on VERBOSE; this call is made at every verbosity.
      warn_unknown_block(block.ctx, second, block.inunit);
    } else if (!required) {
      // In a required search such a line is passed over silently, because it may be the body or
      // the END line of a block being skipped. An optional search skips no block, so the text
      // belongs to none.
      write_lines(block.ctx, block.iout,
                  {" Error (UTL_READBLOCK) -- Expected input block starting with BEGIN but found:",
                   shown_line(block.line)});
      UTL_STOP(block.ctx);
    }
  }
}

// The number is the running total in the entries, not the count of this block alone. If the first
// file of a FILES block gives 2 entries and the second 3, the reports say 2, then 5, then 5 again
// for the FILES block itself.
void report_item_count(const BlockRead& block) {
  if (block.ctx.VERBOSE < 4) return;
  if (block.entries->number > 0) {
    write_lines(
        block.ctx, block.iout,
        {"", std::string(" ").append(edit_I(block.entries->number, 7)) + " Item(s) of type " +
                 block.keyitem + " were read from " + block.label + " block "});
  } else {
    write_line(block.ctx, block.iout,
               " No items of type " + block.keyitem + " were read from " + block.label + " block ");
  }
}

// The KEYWORDS and FILES readers stop by themselves on an END line with another label, so the
// mismatch below is met after a TABLE block, for example one with more rows than it announced.
void check_end_line(BlockRead& block) {
  if (is_blank(block.line)) {
    write_lines(block.ctx, block.iout,
                {"", " *** ERROR (UTL_READBLOCK): End-of-file encountered when reading " +
                         block.label + " block"});
    UTL_STOP(block.ctx);
  }
  // is_end_line takes its line by non-const reference; the copy keeps block.line as it was read
  // for the message.
  std::string line = block.line;
  if (is_end_line(block.ctx, line, block.label)) return;
  write_lines(block.ctx, block.iout,
              {"", " Error (UTL_READBLOCK) -- expected END " + block.label + " but found:",
               " Current line is: ", shown_line(block.line)});
  UTL_STOP(block.ctx);
}

// Closes a file opened for a FILES block, also when its block stops the run.
class UnitCloser {
 public:
  UnitCloser(UnitTable& units, int unit) : units_(units), unit_(unit) {}
  // UTL_STOP leaves by throwing StopRequest, and the unwinding runs this destructor, so nested
  // files are closed from the innermost outwards.
  ~UnitCloser() { units_.close(unit_); }
  // A copy would close the unit a second time, perhaps when its number already belongs to another
  // file.
  UnitCloser(const UnitCloser&) = delete;
  UnitCloser& operator=(const UnitCloser&) = delete;

 private:
  UnitTable& units_;
  int unit_;
};

}  // namespace

std::vector<std::string> leading_words(RunContext& ctx, std::string& line, int count) {
  std::vector<std::string> words;
  WordCursor cursor{line};
  // One word is added per pass, found or not, so callers may index up to count - 1 without
  // checking the size.
  for (int i = 0; i < count; ++i) {
    UTL_NEXTWORD(ctx, {}, cursor);
    std::string word = cursor.word();
    if (word.size() > kLabelLength) word.resize(kLabelLength);
    words.push_back(std::move(word));
  }
  return words;
}

// Labels are held to 40 characters as well, so a longer word in the file matches a 40-character
// label when its first 40 characters agree.
std::string block_word(std::string_view word) {
  return to_upper(trim_right_view(word.substr(0, std::min(word.size(), kLabelLength))));
}

bool is_end_line(RunContext& ctx, std::string& line, const std::string& label) {
  std::vector<std::string> words = leading_words(ctx, line, 2);
  return block_word(words[0]) == "END" && block_word(words[1]) == label;
}

std::string line_place(const RunContext& ctx, int unit) {
  return "(file \"" + ctx.units.file_name(unit) + "\", line " +
         std::to_string(ctx.units.line_number(unit)) + ")";
}

bool has_control_character(std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for less than
    // 0x20; without the cast, names with UTF-8 letters would be refused.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7f) return true;
  }
  return false;
}

void report_control_character(const BlockRead& block, int unit, std::string_view keyitem) {
  write_line(block.ctx, block.iout,
             " *** ERROR: The value of " + std::string(keyitem) + " in block " + block.label +
                 " holds a control character " + line_place(block.ctx, unit));
}

void write_lines(RunContext& ctx, int iout, std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) write_line(ctx, iout, text);
}

void end_label_mismatch(const BlockRead& block, std::string_view routine) {
  write_lines(block.ctx, block.iout,
              {"", " *** Error reading \"" + block.label + "\" block.  BLOCKLABEL on END line does",
               " not match BLOCKLABEL on BEGIN line.  Last line read was:", shown_line(block.line),
               " -- STOP EXECUTION (" + std::string(routine) + ")"});
  UTL_STOP(block.ctx);
}

std::string shown_line(const std::string& line) {
  return std::string(" ").append(trim_right_view(line));
}

void UTL_READBLOCK(RunContext& ctx, const BlockRequest& request, BlockEntries& entries) {
  const int iout = request.iout;
  // The echo of the block read before this one is complete: it goes to the
  // file now, so that a run killed later still shows it.
  ctx.units.flush(iout);
  check_argument_length(ctx, request.label, "BLOCKLABEL", iout);
  check_argument_length(ctx, request.keyitem, "KEYITEM", iout);
  if (ctx.VERBOSE >= 4)
    write_line(ctx, iout,
               " Looking for input block \"" + trim(request.label) + "\" on unit " +
                   edit_I(request.inunit, 5));

  BlockRead block(ctx);
  block.ndefault = static_cast<int>(request.default_order.size());
  block.label = to_upper(trim(request.label));
  block.keyitem = to_upper(trim(request.keyitem));
  // Points into the request, which outlives this BlockRead because both are used only during the
  // call.
  block.defaultorder = &request.default_order;
  block.inunit = request.inunit;
  block.iout = iout;
  block.entries = &entries;

  // An absent optional block ends here, before the entries are touched and without an END check.
  if (!find_begin_line(block, request.required)) return;

  std::string begin_line = block.line;
  std::string format = leading_words(ctx, begin_line, 3)[2];
  const std::string format_upper = to_upper(format);
  // A BEGIN line with only a label gives an empty third word, which selects KEYWORDS.
  if (format_upper.empty() || format_upper == "KEYWORDS") {
    UTL_READBLOCKKEYS(block);
  } else if (format_upper == "TABLE") {
    UTL_READBLOCKTABLE(block);
  } else if (format_upper == "FILES") {
    UTL_READBLOCKFILES(block, request);
  } else {
    set_error_text(ctx,
                   "ERROR: Invalid BLOCKFORMAT \"" + format + "\" found in " + block.label +
                       " input block.  BLOCKFORMAT must be one of: \"KEYWORDS\", \"TABLE\", or "
                       "\"FILES\".");
    UTL_STOP(block.ctx);
  }
  // Comes before the END check, so at VERBOSE 4 the count is written even if that check then stops
  // the run.
  report_item_count(block);
  check_end_line(block);
}

// A number of 0 does not tell an absent optional block from one that is present but empty.
BlockEntries UTL_READBLOCK(RunContext& ctx, const BlockRequest& request) {
  BlockEntries entries;
  UTL_READBLOCK(ctx, request, entries);
  return entries;
}

void UTL_READBLOCKFILES(BlockRead& block, const BlockRequest& request) {
  while (true) {
    UTL_NEXTLINE(block.ctx, block.inunit, block.iout, block.line);
    std::string line = block.line;
    std::vector<std::string> words = leading_words(block.ctx, line, 2);
    // Tested before the word is taken as a file name, so a file called "end", in any case, cannot
    // be listed.
    if (block_word(words[0]) == "END") {
      if (block_word(words[1]) == block.label) return;
      end_label_mismatch(block, "UTL_READBLOCKFILES");
    }
    // The file name keeps its case and its full length.
    WordCursor cursor{line};
    UTL_NEXTWORD(block.ctx, {}, cursor);
    const std::string file = cursor.word();
    if (has_control_character(file)) {
      write_lines(block.ctx, block.iout,
                  {"",
                   " *** ERROR: A file name in the " + block.label +
                       " block holds a control character " + line_place(block.ctx, block.inunit),
                   " -- STOP EXECUTION (UTL_READBLOCKFILES)"});
      UTL_STOP(block.ctx);
    }
    // The end of the file also arrives here: the line is blank, the name empty, and the message
    // says that file "" does not exist.
    if (!block.ctx.env().file_exists(file)) {
      write_lines(block.ctx, block.iout,
                  {"", " *** ERROR: File \"" + file + "\" does not exist",
                   " -- STOP EXECUTION (UTL_READBLOCKFILES)"});
      UTL_STOP(block.ctx);
    }
    // A file that is open already is one of the files being read: a block
    // naming itself, directly or through others, would never end.
    if (block.ctx.units.holding_file(file) >= 0) {
      write_lines(block.ctx, block.iout,
                  {"", " *** Error opening file \"" + file + "\" ",
                   " File is already open -- STOP EXECUTION (UTL_READBLOCKFILES)"});
      UTL_STOP(block.ctx);
    }
    const int unit = UTL_FREEUNIT(block.ctx, 7, 1000);
    if (unit < 0 || block.ctx.units.open(unit, file, FileStatus::kOld, FileAction::kRead) != 0) {
      write_lines(block.ctx, block.iout,
                  {"", " *** Error opening file \"" + file + "\" ",
                   " -- STOP EXECUTION (UTL_READBLOCKFILES)"});
      UTL_STOP(block.ctx);
    }
    // Lives until the end of this pass, so the file is closed before the next line is read and may
    // be listed again further down.
    UnitCloser closer(block.ctx.units, unit);
    BlockRequest in_file = request;
    in_file.inunit = unit;
    // Holds even if the outer request was optional: a listed file must contain the block, and
    // other blocks before it are skipped.
    in_file.required = true;
    UTL_READBLOCK(block.ctx, in_file, *block.entries);
  }
}

}  // namespace kalvorin
