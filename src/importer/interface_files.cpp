// Templates and instruction files keep their bodies: the two syntaxes
// write every parameter space and every instruction item alike, and only
// the headers differ. Matrices are written again in the complete form.
#include "importer/interface_files.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "base/text_util.h"
#include "importer/name_set.h"
#include "importer/pst_problem.h"
#include "importer/pst_sections.h"
#include "input/number_reader.h"

namespace kalvorin::importer {
namespace {

// Checks and converts the files that a control file names, taking text and returning text without
// touching the disk. convert_template and convert_instructions split the text into numbered lines,
// take the delimiter from the header, check the lines below it against the known names and put a
// new header on top. read_pest_matrix pulls words through MatrixWords into a NamedMatrix, which
// complete_matrix_file then writes in the order of a group's members. Refusals are thrown as
// ImportFailure, so a caller gets either a whole converted text or none.
struct TextLine {
  std::string text;  // without its line end
  long number = 0;
};

// Lines are numbered from 1, and blank ones keep their number. A final line end opens no further
// line: "a\nb\n" and "a\nb" both give two lines, and an empty text gives none.
std::vector<TextLine> split_lines(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  long number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    // Removes the carriage return of a CR LF line end, which would otherwise become part of the
    // line's last item.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({line, ++number});
    start = end + 1;
  }
  return lines;
}

// The character after the three header letters, blanks passed over; 0 for
// a header that is not LETTERS.
char header_delimiter(std::string_view header, std::string_view letters) {
  // Four characters are the least that hold three letters and a delimiter. LETTERS must be in
  // lower case, as only the header is lowered: for "ptf", both "ptf #" and "PTF#" give '#'.
  if (header.size() < 4 || to_lower(header.substr(0, 3)) != letters) return 0;
  const std::size_t at = header.find_first_not_of(" \t", 3);
  return at == std::string_view::npos ? 0 : header[at];
}

// Everything after the first line.
std::string_view body(std::string_view text) {
  // The result is a view into TEXT, line ends included, and lasts only as long as the caller's
  // text. A text of a single line has an empty body.
  const std::size_t end = text.find('\n');
  return end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
}

// The empty text is no number, which is how check_item comes to refuse "l" without a count and
// "[x]1:" without a last column.
bool is_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The parameter spaces of one template line: pairs of delimiters, each
// holding the name of a parameter.
void check_spaces(const TextLine& line, char delimiter, const std::string& file,
                  const NameSet& parameters) {
  const std::string text = trim_right(line.text);
  std::size_t from = 0;
  while (true) {
    const std::size_t open = text.find(delimiter, from);
    if (open == std::string::npos) return;
    const std::size_t close = text.find(delimiter, open + 1);
    const std::string place = at_line(file, line.number) + ": ";
    if (close == std::string::npos) throw ImportFailure(place + "unbalanced parameter delimiters");
    // The difference is the width less one. "#a#" gives 2 and is the narrowest space accepted;
    // "##" gives 1 and is refused.
    if (close - open < 2) throw ImportFailure(place + "a parameter space narrower than three characters");
    const std::string name = trim(text.substr(open + 1, close - open - 1));
    if (name.empty()) throw ImportFailure(place + "a blank parameter space");
    if (!parameters.contains(name)) {
      throw ImportFailure(place + "the parameter \"" + name + "\" is not in \"* parameter data\"");
    }
    // Continues behind the closing delimiter, which would otherwise be taken for the opening of
    // the next space.
    from = close + 1;
  }
}

// Checks instruction lines one at a time and changes none of them. The file name is held by
// reference and must outlive the checker, whereas the observation names go into a set of its own.
// check sets line_ before examining an item, because refuse takes the line number from it.
class InstructionChecker {
 public:
  InstructionChecker(const std::string& file, const std::vector<std::string>& observations)
      : file_(file), observations_(observations) {}

  void check(const TextLine& line, char marker) {
    line_ = &line;
    // Tabs are turned into blanks in a copy, one for one, so the column given in a message is
    // still that of the line, and the line itself is written out with its tabs.
    std::string text = line.text;
    for (char& c : text)
      if (c == '\t') c = ' ';
    std::size_t i = 0;
    bool first = true;
    while (i < text.size()) {
      if (text[i] == ' ') {
        ++i;
        continue;
      }
      std::size_t end;
      // A marker runs to its closing delimiter, blanks included, so it has to be recognised before
      // the text is cut at blanks. With '@', the line "@a b@ w" holds the two items "@a b@" and
      // "w".
      if (text[i] == marker) {
        end = text.find(marker, i + 1);
        if (end == std::string::npos) refuse("the marker that begins in column " + std::to_string(i + 1) + " has no closing \"" + std::string(1, marker) + "\"");
        ++end;
      } else {
        // Other items end only at a blank, so "l1@x@" is one item, and check_item refuses it.
        end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        check_item(std::string_view(text).substr(i, end - i), first);
      }
      first = false;
      i = end;
    }
  }

 private:
  void check_item(std::string_view item, bool first) {
    // Setting this bit turns an ASCII capital into its small letter, so "L3" and "l3" take the
    // same path. The item has at least one character, as check passes over blanks first.
    const char kind = static_cast<char>(item[0] | 0x20);
    if (item == "&") {
      if (!first) refuse("\"&\" continues a line only as its first item");
      return;
    }
    if ((kind == 'l' || kind == 't') && is_digits(item.substr(1))) return;
    if (item == "w" || item == "W") return;
    // The length test keeps out "!!", which holds no name. "dum" stands for no observation, so
    // looking it up would refuse a valid item.
    if (item[0] == '!' && item.size() > 2 && item.back() == '!') {
      std::string_view name = item.substr(1, item.size() - 2);
      if (!same_upper(name, "dum")) check_name(name);
      return;
    }
    if (item[0] == '[' || item[0] == '(') {
      const char close = item[0] == '[' ? ']' : ')';
      // In "[o1]3:10" the bracket closes at 3, the columns are "3:10" and the colon is at 1 within
      // them, so "o1" is looked up. An empty name, a missing colon or a column that is not a
      // number falls through to the refusal below.
      const std::size_t end = item.find(close);
      if (end != std::string_view::npos && end > 1) {
        std::string_view columns = item.substr(end + 1);
        const std::size_t colon = columns.find(':');
        if (colon != std::string_view::npos && is_digits(columns.substr(0, colon)) &&
            is_digits(columns.substr(colon + 1))) {
          check_name(item.substr(1, end - 1));
          return;
        }
      }
    }
    refuse("\"" + std::string(item) + "\" is no instruction item (expected lN, tN, w, a marker, " +
           "[name]c1:c2, (name)c1:c2, !name!, !dum! or a leading &)");
  }

  void check_name(std::string_view name) {
    if (observations_.contains(name)) return;
    refuse("the observation \"" + std::string(name) + "\" is not in \"* observation data\"");
  }

  [[noreturn]] void refuse(const std::string& why) const {
    throw ImportFailure(at_line(file_, line_->number) + ": " + why);
  }

  const std::string& file_;
  const NameSet observations_;
  const TextLine* line_ = nullptr;
};

// The numbers of a matrix file, read word by word across lines.
class MatrixWords {
 public:
  // The reader's state is the current line as words_, with next_index_ at the first word not yet
  // taken and row_ already one past that line. number and line_word both advance it, so their
  // calls must follow the order of the file.
  MatrixWords(std::string_view text, const std::string& file)
      : lines_(split_lines(text)), file_(file) {}

  double number(const std::string& expected) {
    const std::string word = next(expected);
    double value = 0.0;
    if (!read_real_token(word, value)) fail(expected, "\"" + word + "\"");
    return value;
  }
  // The first word of the next line that is not blank.
  std::string line_word(const std::string& expected) {
    // Begins with the next row whatever is left of the current one, so a heading or a name has to
    // start a line of its own after the values.
    while (row_ < lines_.size()) {
      words_ = split_words(lines_[row_++].text);
      // The numbers that follow begin on the next line.
      next_index_ = words_.size();
      if (!words_.empty()) return words_.front();
    }
    fail(expected, "the end of the file");
  }
  // The rest of the current line, from its first word.
  std::string whole_line() const { return trim(lines_[row_ - 1].text); }
  long line_number() const { return row_ == 0 ? 1 : lines_[row_ - 1].number; }
  [[noreturn]] void fail(const std::string& expected, const std::string& found) const {
    throw ImportFailure(at_line(file_, line_number()) + ": expected " + expected + ", found " + found);
  }

 private:
  std::string next(const std::string& expected) {
    // A loop, because a blank line yields no words. One row of values may run over several lines,
    // and several rows may share a line.
    while (next_index_ >= words_.size()) {
      if (row_ >= lines_.size()) fail(expected, "the end of the file");
      words_ = split_words(lines_[row_++].text);
      next_index_ = 0;
    }
    return words_[next_index_++];
  }

  std::vector<TextLine> lines_;
  const std::string& file_;
  std::size_t row_ = 0;
  std::vector<std::string> words_;
  std::size_t next_index_ = 0;
};

std::vector<std::string> read_names(MatrixWords& words, std::size_t count, const std::string& what) {
  std::vector<std::string> names;
  // Lower case makes the later comparisons of row with column names, and the search for repeated
  // names, independent of the file's spelling. Only the first word of a line counts.
  for (std::size_t i = 0; i < count; ++i) names.push_back(to_lower(words.line_word(what)));
  return names;
}

// HEADING is "* " and lower-case words; the line may write it in any case
// and spacing.
void expect_heading(MatrixWords& words, const std::string& heading) {
  // Called only to move on to the next line that is not blank; the heading is then read from
  // whole_line.
  words.line_word("\"" + heading + "\"");
  const std::string line = to_lower(words.whole_line());
  // The star is taken off before the split, so "*row names" and "*  Row NAMES" both come out as "*
  // row names". A line without a leading star leaves "*" alone, which equals none of the headings
  // asked for.
  std::string squeezed = "*";
  if (line[0] == '*') {
    for (const std::string& w : split_words(std::string_view(line).substr(1))) squeezed += " " + w;
  }
  if (squeezed != heading) words.fail("\"" + heading + "\"", "\"" + words.whole_line() + "\"");
}

}  // namespace

std::string convert_template(std::string_view text, const std::string& file,
                             const std::vector<std::string>& parameters) {
  const std::vector<TextLine> lines = split_lines(text);
  const std::string header = lines.empty() ? std::string() : trim_right(lines[0].text);
  const char delimiter = header_delimiter(header, "ptf");
  if (delimiter == 0) {
    throw ImportFailure(at_line(file, 1) +
                        ": expected the header \"ptf\" and the parameter delimiter, found \"" +
                        header + "\"");
  }
  const NameSet names(parameters);
  for (std::size_t i = 1; i < lines.size(); ++i) check_spaces(lines[i], delimiter, file, names);
  // The body is copied from TEXT and not from the split lines, so its spacing and line ends come
  // through unchanged. An empty file does not get this far, as its missing header gives no
  // delimiter.
  return std::string("vtf ") + delimiter + "\n" + std::string(body(text));
}

std::string convert_instructions(std::string_view text, const std::string& file,
                                 const std::vector<std::string>& observations) {
  std::vector<TextLine> lines = split_lines(text);
  const char marker = lines.empty() ? 0 : header_delimiter(trim_right(lines[0].text), "pif");
  if (marker == 0) {
    throw ImportFailure(at_line(file, 1) +
                        ": expected the header \"pif\" and the marker delimiter, found \"" +
                        (lines.empty() ? std::string() : trim_right(lines[0].text)) + "\"");
  }
  // A marker that also begins or ends other items would make them markers.
  if (std::string_view("![]()&:").find(marker) != std::string_view::npos ||
      std::isalnum(static_cast<unsigned char>(marker))) {
    throw ImportFailure(at_line(file, 1) + ": the marker delimiter \"" + std::string(1, marker) +
                        "\" cannot be told from the instruction items (a letter, a digit or one "
                        "of ![]()&:)");
  }
  InstructionChecker checker(file, observations);
  std::string out = std::string("vif ") + marker + "\n";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Dropping a line does not shift the numbers in later messages, since each TextLine carries
    // its number in the source.
    if (lines[i].text.find_first_not_of(" \t") == std::string::npos) continue;
    checker.check(lines[i], marker);
    // Written from the split text, so the copy has plain line feeds even where the source has CR
    // LF.
    out += lines[i].text + "\n";
  }
  return out;
}

NamedMatrix read_pest_matrix(std::string_view text, const std::string& file) {
  MatrixWords words(text, file);
  NamedMatrix matrix;
  words.line_word("NROW NCOL ICODE");
  // The three integers must share one line. line_word has marked that line as used up, so the
  // first value is sought on the next.
  std::vector<std::string> head = split_words(words.whole_line());
  long long nrow = 0, ncol = 0, icode = 0;
  if (head.size() < 3 || !read_integer_token(head[0], nrow) || !read_integer_token(head[1], ncol) ||
      !read_integer_token(head[2], icode) || nrow < 1 || ncol < 1) {
    words.fail("NROW NCOL ICODE (three integers, the dimensions at least 1)",
               "\"" + words.whole_line() + "\"");
  }
  if (nrow != ncol) words.fail("a square matrix (NROW equal to NCOL)", "\"" + words.whole_line() + "\"");
  if (icode != 1 && icode != -1 && icode != 2) words.fail("ICODE 1, -1 or 2", "\"" + head[2] + "\"");
  // Tested before n * n values are allocated, so a mistyped dimension is refused with its line
  // number and not turned into a huge request for memory.
  if (nrow > 100000) words.fail("at most 100000 rows", "\"" + head[0] + "\"");
  const auto n = static_cast<std::size_t>(nrow);
  matrix.order = n;
  matrix.values.assign(n * n, 0.0);
  for (std::size_t r = 0; r < n; ++r) {
    // With ICODE -1 only n numbers follow, and the other elements keep the zeros set above. For n
    // = 3 the numbers go to indices 0, 4 and 8.
    if (icode == -1) {
      matrix.values[r * n + r] = words.number("the diagonal element of row " + std::to_string(r + 1));
      continue;
    }
    for (std::size_t c = 0; c < n; ++c) {
      matrix.values[r * n + c] = words.number("the element (" + std::to_string(r + 1) + ", " +
                                              std::to_string(c + 1) + ") (a number)");
    }
  }
  if (icode == 2) {
    expect_heading(words, "* row names");
    matrix.names = read_names(words, n, "a row name");
    expect_heading(words, "* column names");
    // The order has to agree too, because one list of names serves both the rows and the columns
    // of NamedMatrix.
    if (read_names(words, n, "a column name") != matrix.names) {
      words.fail("the column names of the row names, in their order", "other names");
    }
  } else {
    expect_heading(words, "* row and column names");
    matrix.names = read_names(words, n, "a row and column name");
  }
  // A repeated name would leave it open which row belongs to an observation. The names are in
  // lower case by now, so "O1" and "o1" count as the same.
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < r; ++c) {
      if (matrix.names[c] == matrix.names[r]) {
        throw ImportFailure(file + ": the name \"" + matrix.names[r] + "\" is given twice");
      }
    }
  }
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = r + 1; c < n; ++c) {
      // Compared exactly, with no tolerance: 0.1 and 0.10 read as equal, 0.1 and 0.1000001 do not.
      // Running over the upper triangle visits each pair once.
      if (matrix.at(r, c) != matrix.at(c, r)) {
        throw ImportFailure(file + ": the matrix is not symmetric: element (" +
                            std::to_string(r + 1) + ", " + std::to_string(c + 1) +
                            ") differs from element (" + std::to_string(c + 1) + ", " +
                            std::to_string(r + 1) + ")");
      }
    }
  }
  return matrix;
}

std::string complete_matrix_file(const NamedMatrix& matrix, const std::string& matrix_name,
                                 const std::vector<std::string>& members,
                                 const std::string& source) {
  // With equal counts and each member found below, no row of the matrix is left out as long as the
  // members do not repeat.
  if (members.size() != matrix.order) {
    throw ImportFailure(source + ": the matrix has " + std::to_string(matrix.order) +
                        " rows, its group \"" + matrix_name + "\" " +
                        std::to_string(members.size()) + " observations");
  }
  // Entry k is the matrix row of member k. For the names o1, o2 and the members o2, o1 it is {1,
  // 0}, and the first row written is element (1, 1) followed by element (1, 0), counted from 0.
  std::vector<std::size_t> position;
  for (const std::string& member : members) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < matrix.names.size(); ++i)
      if (same_upper(matrix.names[i], member)) found = i;
    if (!found) {
      throw ImportFailure(source + ": observation \"" + member + "\" of group \"" + matrix_name +
                          "\" is not among the matrix's names");
    }
    position.push_back(*found);
  }
  std::string out = "# Converted by kalvorin-import-pst from " + source + ": the covariance\n" +
                    "# matrix of observation group " + matrix_name + ".\n";
  out += "COMPLETEMATRIX " + matrix_name + "\n";
  out += std::to_string(matrix.order) + " " + std::to_string(matrix.order) + "\n";
  for (std::size_t r : position) {
    std::string row;
    // The same positions pick rows and columns, which keeps variances on the diagonal and the
    // matrix symmetric.
    for (std::size_t c : position) row += (row.empty() ? "" : " ") + exact_number(matrix.at(r, c));
    out += row + "\n";
  }
  return out;
}

std::string exact_number(double value) {
  char buffer[64];
  // Without a format or precision, to_chars gives the shortest text that reads back as the same
  // double, whatever the locale. That text is at most 24 characters, so the buffer suffices. No
  // terminating null is written, hence the length taken from result.ptr.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace kalvorin::importer
