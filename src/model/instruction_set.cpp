// Reading, translating, measuring and storing the instruction files.
#include "model/instruction_set.h"

#include <algorithm>
#include <functional>
#include <new>
#include <utility>

#include "base/line_reads.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/words.h"
#include "model/model_files.h"
#include "model/model_interface.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// Reads every instruction file twice through one reader class, so that both passes translate the
// lines alike. The first pass validates the headers, records each file's delimiter and totals the
// lines and characters; the allocation step reserves room from those totals; the storing pass
// joins the lines into one text with a list of start positions. They must run in that order,
// because the storing pass takes the delimiters from the first pass instead of working them out
// again. Each file's lines are preceded by a short pseudo-line that carries its category.
constexpr std::size_t kObservationNameLength = 20;
const char* const kInstructHeader = "Error in subroutine MIO_INI_INSTRUCT1: ";

// "l" and N written as 10 digits with leading zeros.
std::string skip_instruction(int skip) {
  std::string digits = std::to_string(skip);
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
  return "l" + digits;
}

// Reads one instruction file line by line and hands on every translated
// line that is not blank.
class InstructionFileReader {
 public:
  // Keeps a reference to the file name inside MIO, so the list of instruction files must not be
  // resized while a reader exists.
  InstructionFileReader(RunContext& ctx, ModelInterfaceTable& mio, int j)
      : ctx_(ctx), mio_(mio), j_(j), file_(mio.INSTRUCTIONFILE[j]) {}
  // Releases the unit on the early returns of the callers, which do not close the file themselves.
  ~InstructionFileReader() { close(); }
  InstructionFileReader(const InstructionFileReader&) = delete;
  InstructionFileReader& operator=(const InstructionFileReader&) = delete;

  bool open() {
    unit_ = UTL_NEXTUNIT(ctx_);
    if (ctx_.units.open(unit_, trim_right(file_), FileStatus::kOld, FileAction::kRead) != 0) {
      // Marks the unit as not open, so that the destructor does not close a unit this reader never
      // opened.
      unit_ = -1;
      set_error_text(ctx_, "Cannot open instruction file " + shown_file_name(file_) + ".");
      return false;
    }
    return true;
  }

  // Reads the header; with CHECK, validates it and sets the delimiter.
  bool read_header(bool check) {
    std::string line;
    ReadStatus status = kalvorin::read_line(ctx_, unit_, line, kModelLineLength);
    if (status == ReadStatus::kError) return fail_read();
    char& delimiter = mio_.marker_delimiter[j_];
    // The second pass reads the header only to move past it, and takes the delimiter that the
    // first pass left in the table.
    if (check) {
      for (char& c : line)
        if (c == '\t') c = ' ';
      line = to_lower(line);
      // The search starts right after "vif", so "vif $" and "vif$" both give $. A header of three
      // characters or fewer has no delimiter and fails.
      std::size_t marker = line.size() > 3 ? line.find_first_not_of(' ', 3) : std::string::npos;
      if (status == ReadStatus::kEnd || line.compare(0, 3, "vif") != 0 ||
          marker == std::string::npos) {
        set_error_text(ctx_, "Header of \"vif\" expected on first line of instruction file " +
                                 shown_file_name(file_) + ".");
        return false;
      }
      delimiter = line[marker];
    }
    delimiter_ = delimiter;
    return true;
  }

  // Hands every stored line to STORE; false on an error.
  bool read_lines(const std::function<void(const std::string&)>& store) {
    std::string line;
    bool first = true;
    for (;;) {
      ReadStatus status = kalvorin::read_line(ctx_, unit_, line, kModelLineLength);
      if (status == ReadStatus::kEnd) break;
      if (status == ReadStatus::kError) return fail_read();
      // A blank line in the file itself is an error, whereas a line that becomes blank through
      // translation is silently left out below.
      if (is_blank(line)) {
        write_line(ctx_, 0,
                   " ERROR: Blank line encountered in instruction file \"" +
                       shown_file_name(file_) + "\"");
        return false;
      }
      // Only the first line can declare a STANDARDFILE. In such a file each later line holds one
      // name; in any other file the lines go straight to transform.
      if (first) {
        first = false;
        translate_first(line);
      } else if (standard_) {
        translate_name(line);
      }
      transform(line);
      if (!is_blank(line)) store(trim_right(line));
    }
    // Each line after the first counts as one name, so both a short and an overlong file are
    // caught here.
    if (standard_ && names_ != nread_) {
      set_error_text(ctx_, "Error: Number of names read does not equal NREAD for file \"" +
                               shown_file_name(file_) + "\"");
      UTL_STOP(ctx_);
    }
    close();
    return true;
  }

  void close() {
    if (unit_ >= 0) ctx_.units.close(unit_);
    // Makes a second call harmless, as the destructor runs after read_lines has already closed the
    // file.
    unit_ = -1;
  }

 private:
  bool fail_read() {
    set_error_text(ctx_, "Unable to read instruction file " + shown_file_name(file_) + ".");
    return false;
  }

  // The next word of LINE from column NEXTCOL, read as an integer when
  // AS_INTEGER (a missing word reads as 0).
  std::string next_word(std::string& line, int& nextcol, bool as_integer, int& value) {
    WordCursor cursor{line, nextcol};
    WordValue number;
    UTL_NEXTWORD(ctx_, {IOUT, as_integer ? 2 : 0, false, -1, kModelLineLength}, cursor, number);
    nextcol = cursor.nextcol;
    value = number.ivalue;
    return cursor.word();
  }

  void translate_first(std::string& line) {
    // Words are taken from a copy, so that an ordinary first line goes on unchanged.
    std::string work = line;
    int nextcol = 1, unused = 0;
    if (!same_upper(next_word(work, nextcol, false, unused), "STANDARDFILE")) return;
    standard_ = true;
    // The words are read in the order skip, column, count: "STANDARDFILE 2 3 10" skips 2 lines,
    // then takes 10 names whose values stand in column 3.
    int skip = 0;
    next_word(work, nextcol, true, skip);
    next_word(work, nextcol, true, readcolumn_);
    next_word(work, nextcol, true, nread_);
    // A missing column word reads as 0 and so stops here too.
    if (readcolumn_ < 1) {
      set_error_text(ctx_, "Error: READCOLUMN for STANDARDFILE < 1");
      UTL_STOP(ctx_);
    }
    // With nothing to skip, the line becomes empty and read_lines does not store it.
    line = skip < 1 ? std::string() : skip_instruction(skip);
  }

  void translate_name(std::string& line) {
    int nextcol = 1, unused = 0;
    std::string name = next_word(line, nextcol, false, unused).substr(0, kObservationNameLength);
    ++names_;
    // For column 3 and name "h1" the result is "l1 !dum! !dum! !h1!": the dummies pass over the
    // values before the wanted one.
    std::string out = "l1 ";
    // A huge READCOLUMN is cut like any over-long line, not built whole.
    for (int k = 1; k < readcolumn_ && out.size() < kModelLineLength; ++k) out += "!dum! ";
    out += "!" + name + "!";
    if (out.size() > kModelLineLength) out.resize(kModelLineLength);
    line = std::move(out);
  }

  // Tabs become blanks (the line then starts at its first non-blank); a
  // line without a marker keeps single blanks between its items.
  void transform(std::string& line) const {
    if (line.find('\t') != std::string::npos) UTL_BLANKOUT(line, "\t");
    // Blanks inside a marker are part of the text to be matched, so a line that holds a delimiter
    // keeps its spacing.
    if (line.find(delimiter_) != std::string::npos) return;
    std::string squeezed;
    squeezed.reserve(line.size());
    for (char c : line) {
      if (c == ' ' && !squeezed.empty() && squeezed.back() == ' ') continue;
      squeezed.push_back(c);
    }
    line = std::move(squeezed);
  }

  RunContext& ctx_;
  ModelInterfaceTable& mio_;
  int j_;
  const std::string& file_;
  int unit_ = -1;
  // Set by read_header, which must therefore run before read_lines.
  char delimiter_ = ' ';
  bool standard_ = false;
  int readcolumn_ = 0;
  int nread_ = 0;
  int names_ = 0;
};

}  // namespace

void MIO_INI_INSTRUCT1(RunContext& ctx, ModelInterfaceTable& mio, int& ifail) {
  // Failure is assumed from the start, so each early return reports it; only the end of the
  // routine clears it.
  ifail = 1;
  InstructionSet& set = mio.instructions;
  set.total_characters = 0;
  set.line_count = 0;
  set.line_advance_count = 0;
  mio.marker_delimiter.assign(mio.MODOUTFILE.size(), ' ');
  for (int j = 0; j < mio.NMODOUT(); ++j) {
    if (is_blank(mio.INSTRUCTIONFILE[j])) {
      set_error_text(ctx, std::string(kInstructHeader) +
                              "names have not been installed for all instruction files.");
      return;
    }
    if (is_blank(mio.MODOUTFILE[j])) {
      set_error_text(ctx, std::string(kInstructHeader) +
                              "names have not been installed for all model output files.");
      return;
    }
    InstructionFileReader reader(ctx, mio, j);
    if (!reader.open() || !reader.read_header(true)) return;
    bool ok = reader.read_lines([&](const std::string& line) {
      ++set.line_count;
      // Always finds a character, because read_lines hands on no blank line.
      std::size_t first = line.find_first_not_of(' ');
      if (line[first] == 'l' || line[first] == 'L') ++set.line_advance_count;
      set.total_characters += static_cast<long>(line.size());
    });
    if (!ok) return;
  }
  // Adds the pseudo-line of each file, three characters long: two files with 5 lines and 60
  // characters in total give 7 lines and 66 characters.
  set.total_characters += 3L * mio.NMODOUT();
  set.line_count += mio.NMODOUT();
  ifail = 0;
}

void MIO_INI_INSTRUCTALLOC(RunContext& ctx, ModelInterfaceTable& mio, int ndep, int& ifail) {
  ifail = 0;
  InstructionSet& set = mio.instructions;
  try {
    set.text.clear();
    set.text.reserve(static_cast<std::size_t>(set.total_characters));
    set.line_start.clear();
    set.line_start.reserve(static_cast<std::size_t>(set.line_count));
    // A program compiled from the former text no longer matches the set and has to go with it.
    set.program.reset();
    set.ndep = ndep;
    set.allocated = true;
  } catch (const std::bad_alloc&) {
    set_error_text(ctx, "Cannot allocate sufficient memory to store instruction set.");
    ifail = 1;
  }
}

void MIO_INI_INSTRUCTSTORE(RunContext& ctx, ModelInterfaceTable& mio, int& ifail, int ncat,
                           const std::vector<std::string>& categories) {
  ifail = 1;
  InstructionSet& set = mio.instructions;
  // Built apart and installed whole, so that a failure leaves no half set.
  std::string text;
  std::vector<int> line_start;
  // The capacities serve as size estimates from the allocation step; if a file has grown since,
  // the strings simply grow.
  text.reserve(set.text.capacity());
  line_start.reserve(set.line_start.capacity());
  // Keeps the count within the list: NCAT of 5 with three categories uses 3, and a negative NCAT
  // uses none.
  const std::size_t naccepted =
      std::min(categories.size(), static_cast<std::size_t>(std::max(ncat, 0)));
  const std::vector<std::string> accepted(categories.begin(), categories.begin() + naccepted);
  for (int j = 0; j < mio.NMODOUT(); ++j) {
    InstructionFileReader reader(ctx, mio, j);
    if (!reader.open()) return;
    int category = category_number(mio.CATEGORY[j], accepted);
    if (category < 1) {
      set_error_text(ctx, "Error: Model-output file \"" + trim_right(mio.MODOUTFILE[j]) +
                              "\" has invalid CATEGORY: " + fit(mio.CATEGORY[j], kCategoryLength));
      return;
    }
    if (!reader.read_header(false)) return;
    // Start positions count from 1, as stored_instruction_line expects: the first pseudo-line
    // starts at 1 and the line after it at 4.
    line_start.push_back(static_cast<int>(text.size()) + 1);
    text.push_back(kPseudoLineMark);
    text.push_back(static_cast<char>('0' + category % 10));
    // The trailing blank is part of the mark: the compiler recognises a pseudo-line by its length
    // of three and this blank, which user lines have lost through trimming.
    text.push_back(' ');
    bool ok = reader.read_lines([&](const std::string& line) {
      line_start.push_back(static_cast<int>(text.size()) + 1);
      text += line;
    });
    if (!ok) return;
  }
  // The files are read twice; the sizes are those of what was stored.
  if (!install_instructions(mio, std::move(text), std::move(line_start))) return;
  ifail = 0;
}

}  // namespace kalvorin
