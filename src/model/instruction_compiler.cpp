// The compilation of the instruction set: items read, numbers parsed and
// observations looked up once, in the order an extraction meets them.
#include "model/instruction_compiler.h"

#include "base/text_util.h"
#include "input/number_reader.h"
#include "input/words.h"
#include "model/instruction_set.h"
#include "model/name_search.h"

namespace kalvorin {
namespace {

// Compiles the stored instruction text into one flat array of items in a forward pass, then walks
// the finished array backward to find runs of value lines. Each line is cut into raw tokens, and
// each token becomes one item with its numbers read and its name looked up. The delimiter, the
// file index and the flags of names already used carry over from line to line, so lines must be
// compiled in stored order. The first bad token is stored as a failure item and ends the
// compilation, and the lines after it stay empty.
const std::string kHeader = "Error reading model output file(s): ";

class Compiler {
 public:
  // MIO and OBSNAM are kept by reference and must outlive the compiler. OBSNAM needs at least NDEP
  // entries, and names beyond the first NDEP cannot be found by an instruction.
  Compiler(const ModelInterfaceTable& mio, const std::vector<std::string>& obsnam, int ndep)
      : mio_(mio),
        set_(mio.instructions),
        obsnam_(obsnam),
        names_(std::vector<std::string>(obsnam.begin(), obsnam.begin() + ndep)),
        referenced_(static_cast<std::size_t>(ndep), false) {
    program_->ndep = ndep;
  }

  std::shared_ptr<const InstructionProgram> run() {
    const int nlines = static_cast<int>(set_.line_start.size());
    bool stopped = false;  // nothing after a bad item is reached
    for (int i = 0; i < nlines; ++i) {
      // Recorded even after a failure, so that every line has a start; a line that was not
      // compiled simply begins where the next one does.
      program_->first_item.push_back(program_->items.size());
      if (!stopped) stopped = !compile_line(i);
    }
    // The closing entry lets the last line end at first_item[i + 1] like the others: lines of 1, 2
    // and 2 items give 0, 1, 3, 5. It must be in place before find_value_runs, which takes the
    // line count as the size less one.
    program_->first_item.push_back(program_->items.size());
    find_value_runs();
    // After a failure many names are unreferenced only because their lines were never compiled, so
    // the check is made for a complete set alone. It reports the first missing name in the order
    // of OBSNAM.
    if (!stopped) {
      for (std::size_t k = 0; k < referenced_.size(); ++k) {
        if (referenced_[k]) continue;
        program_->unreferenced_error = kHeader + "extract-value \"" + trim_right(obsnam_[k]) +
                                       "\" not referenced in the user-supplied instruction set.";
        break;
      }
    }
    return program_;
  }

 private:
  bool is_value_line(int i) const {
    const std::size_t first = program_->first_item[i];
    if (program_->first_item[i + 1] - first != 2) return false;
    const InstructionItem& advance = program_->items[first];
    const InstructionItem& value = program_->items[first + 1];
    return advance.kind == ItemKind::kLineAdvance && advance.number <= 1 &&
           value.kind == ItemKind::kNonFixed && value.retry_marker.length == 0;
  }

  void find_value_runs() {
    const int nlines = program_->line_count();
    program_->value_run_end.resize(static_cast<std::size_t>(nlines));
    program_->value_observation.assign(static_cast<std::size_t>(nlines), -1);
    int run_end = nlines;  // the first line after I that is no value line
    for (int i = nlines - 1; i >= 0; --i) {
      if (!is_value_line(i)) {
        program_->value_run_end[i] = run_end = i;
        continue;
      }
      program_->value_run_end[i] = run_end;
      program_->value_observation[i] = program_->items[program_->first_item[i] + 1].observation;
    }
  }

  // Compiles line I; false once it holds an item that fails when reached.
  bool compile_line(int i) {
    const std::string_view text = stored_instruction_line(set_, i);
    // Checked before any token is read, so an over-long line yields this one item and none of its
    // instructions. A line of exactly 180 characters still compiles.
    if (text.size() > kInstructionBufferLength) {
      add_failure(ItemKind::kOverLongLine, text.substr(0, kInstructionBufferLength));
      return false;
    }
    std::size_t pos = 0;
    for (bool first = true;; first = false) {
      const std::string_view token = next_token(text, pos);
      if (token.empty()) return true;
      InstructionItem item;
      if (!compile(token, first, text, pos, item)) {
        // The half-filled item is dropped and a failure item takes its place; items compiled
        // earlier on the line stay and run first.
        add_failure(failure_kind_, message_);
        return false;
      }
      if (item.kind == ItemKind::kPseudoLine) {
        // The first pseudo-line moves the index from -1 to 0. The delimiter changes here because
        // the next line already belongs to the new file.
        ++file_index_;
        delimiter_ = file_index_ < static_cast<int>(mio_.marker_delimiter.size())
                         ? mio_.marker_delimiter[file_index_]
                         : ' ';
        first_line_of_file_ = true;
      } else {
        first_line_of_file_ = false;
      }
      program_->items.push_back(item);
    }
  }

  void add_failure(ItemKind kind, std::string_view text) {
    InstructionItem item;
    item.kind = kind;
    item.text = program_->add_text(text);
    program_->items.push_back(item);
  }

  // The next raw item of TEXT at or after POS; empty at the end of the line.
  std::string_view next_token(std::string_view text, std::size_t& pos) const {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) return {};
    std::size_t start = pos;
    std::size_t end;
    // A marker runs through its blanks to the closing delimiter: with $ as delimiter, "l1 $a b$ w"
    // gives "l1", "$a b$" and "w". An unclosed marker takes the rest of the line, and compile
    // rejects it.
    if (text[pos] == delimiter_) {
      end = text.find(delimiter_, pos + 1);
      end = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      end = text.find(' ', pos);
      if (end == std::string_view::npos) end = text.size();
    }
    pos = end;
    return text.substr(start, end - start);
  }

  bool read_count(std::string_view digits, int& value) const {
    return !digits.empty() && digits.find(' ') == std::string_view::npos &&
           read_integer_field(digits, value);
  }

  // Returns false so that callers can return its result directly. The message is only kept here;
  // compile_line turns it into an item.
  bool error(const std::string& message) {
    failure_kind_ = ItemKind::kError;
    message_ = kHeader + message;
    return false;
  }

  std::string instruction_file() const {
    return file_index_ >= 0 && file_index_ < static_cast<int>(mio_.INSTRUCTIONFILE.size())
               ? mio_.INSTRUCTIONFILE[file_index_]
               : std::string();
  }

  bool lookup(std::string_view name, InstructionItem& item) {
    const std::string written = trim_right(name);
    int index = names_.find(to_upper(written), hint_);
    if (index < 0)
      return error("extract-value name \"" + written +
                   "\" from user-supplied instruction set is not cited in main program input "
                   "file.");
    // The flags span all files, so a name used in two different instruction files is refused as
    // well.
    if (referenced_[index])
      return error("extract-value \"" + written +
                   "\" is extracted more than once by the instruction set (instruction file " +
                   shown_file_name(instruction_file()) + ").");
    referenced_[index] = true;
    item.observation = index;
    return true;
  }

  // Compiles item TOKEN; FIRST when it is the first item of its line.
  // TEXT and POS give what follows it on the line.
  bool compile(std::string_view token, bool first, std::string_view text, std::size_t pos,
               InstructionItem& item) {
    const char c = token[0];
    constexpr const char* cannot_interpret =
        "cannot interpret user-supplied instruction for reading model output file.";
    // Stored lines lose their trailing blanks and pseudo-lines keep theirs,
    // so a control character in a user's instruction is no file start.
    if (c == kPseudoLineMark && first && text.size() == 3 && text[2] == ' ') {
      item.kind = ItemKind::kPseudoLine;
      if (token.size() < 2 || token[1] < '0' || token[1] > '9') {
        failure_kind_ = ItemKind::kBadFileMark;
        message_ = "Programmer error: In MIO_EXT, cannot interpret MCVFLAG in CIS array";
        return false;
      }
      item.number = token[1] - '0';
      return true;
    }
    if (token == "&") {
      if (!first)
        return error(
            "if present, continuation character must be first instruction on an instruction "
            "line.");
      if (first_line_of_file_)
        return error(
            "first instruction line in instruction file cannot start with continuation "
            "character.");
      item.kind = ItemKind::kContinuation;
      return true;
    }
    // Tested before the letters below, so a delimiter takes precedence over an instruction that
    // starts with the same character. At least one character must stand between the delimiters, so
    // "$$" is refused.
    if (c == delimiter_) {
      if (token.size() < 3 || token.back() != delimiter_) return error(cannot_interpret);
      item.kind = first ? ItemKind::kPrimaryMarker : ItemKind::kSecondaryMarker;
      item.text = program_->add_text(token.substr(1, token.size() - 2));
      return true;
    }
    switch (c) {
      case 'l':
      case 'L':
        item.kind = ItemKind::kLineAdvance;
        if (!read_count(token.substr(1), item.number))
          return error("cannot read line advance item from user-supplied instruction.");
        return true;
      case 't':
      case 'T':
        item.kind = ItemKind::kTab;
        if (!read_count(token.substr(1), item.number))
          return error("cannot read tab position from user-supplied instruction.");
        return true;
      case 'w':
      case 'W':
        if (token.size() != 1) return error(cannot_interpret);
        item.kind = ItemKind::kWhitespace;
        return true;
      case '!': {
        // The second "!" must end the token and enclose a name: "!a!b", "!ab" and "!!" all fail.
        std::size_t close = token.find('!', 1);
        if (close != token.size() - 1 || close < 2) return error(cannot_interpret);
        std::string_view name = token.substr(1, close - 1);
        item.text = program_->add_text(name);
        // A dummy is not looked up, so it can occur any number of times without counting as a
        // duplicate.
        if (same_upper(name, "dum") && name.size() == 3) {
          item.kind = ItemKind::kDummy;
          return true;
        }
        item.kind = ItemKind::kNonFixed;
        // Looks ahead with a copy of the position, so the marker is still compiled as an item of
        // its own: "!a! $,$" gives a value with retry text "," and then a secondary marker ",".
        std::size_t after = pos;
        std::string_view next = next_token(text, after);
        if (next.size() >= 3 && next[0] == delimiter_ && next.back() == delimiter_)
          item.retry_marker = program_->add_text(next.substr(1, next.size() - 2));
        return lookup(name, item);
      }
      case '[':
      case '(': {
        const char closing = c == '[' ? ']' : ')';
        item.kind = c == '[' ? ItemKind::kFixed : ItemKind::kSemiFixed;
        std::size_t close = token.find(closing);
        if (close == std::string_view::npos)
          return error("missing \"]\" or \")\" character in instruction.");
        // For "[h1]3:10" this is "3:10", giving c1 = 3 and c2 = 10. Equal columns are accepted as
        // a field one character wide.
        std::string_view columns = token.substr(close + 1);
        std::size_t colon = columns.find(':');
        if (colon == std::string_view::npos || !read_count(columns.substr(0, colon), item.c1) ||
            !read_count(columns.substr(colon + 1), item.c2) || item.c1 < 1 || item.c2 < item.c1) {
          // This message has no blank after its colon.
          failure_kind_ = ItemKind::kError;
          message_ = std::string("Error reading model output file(s):") + cannot_interpret;
          return false;
        }
        item.text = program_->add_text(token.substr(1, close - 1));
        // The name is a view into the program's text store, which lookup must not add to while it
        // uses the name, since growth could move the characters.
        return lookup(program_->text(item.text), item);
      }
      default:
        return error(cannot_interpret);
    }
  }

  const ModelInterfaceTable& mio_;
  const InstructionSet& set_;
  const std::vector<std::string>& obsnam_;
  NameSearch names_;
  int hint_ = 0;
  // One flag per observation, set by lookup and read by run once all lines are compiled.
  std::vector<bool> referenced_;
  std::shared_ptr<InstructionProgram> program_ = std::make_shared<InstructionProgram>();

  int file_index_ = -1;
  char delimiter_ = ' ';
  bool first_line_of_file_ = false;
  // Set together with message_ before compile returns false, and read by compile_line right after.
  ItemKind failure_kind_ = ItemKind::kError;
  std::string message_;
};

}  // namespace

std::string_view stored_instruction_line(const InstructionSet& set, int i) {
  const std::size_t start = set.line_start[i] - 1;
  const std::size_t end =
      i + 1 < static_cast<int>(set.line_start.size()) ? set.line_start[i + 1] - 1 : set.text.size();
  return std::string_view(set.text).substr(start, end - start);
}

std::shared_ptr<const InstructionProgram> compile_instructions(
    const ModelInterfaceTable& mio, const std::vector<std::string>& obsnam, int ndep) {
  return Compiler(mio, obsnam, ndep).run();
}

}  // namespace kalvorin
