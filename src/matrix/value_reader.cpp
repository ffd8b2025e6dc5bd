// Free-form and fixed-field reading of matrix and array values.
#include "matrix/value_reader.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "driver/stop.h"
#include "input/number_reader.h"
#include "input/text_util.h"
#include "input/words.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {

namespace {

// A slash is no separator, and a run of separators counts as one: "1,,2" holds two words with no
// empty value between them.
bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

std::string without_blanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t') out.push_back(c);
  }
  return out;
}

// Strict 64-bit integer: optional sign and digits; blanks read as 0.
bool read_integer64(std::string_view field, std::int64_t& value) {
  const std::string text = without_blanks(field);
  if (text.empty()) {
    value = 0;
    return true;
  }
  // from_chars accepts a leading minus but no plus, so a plus is stepped over first.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  const char* last = text.data() + text.size();
  if (first == last || *first == '+' || (*first == '-' && first + 1 == last)) return false;
  const auto result = std::from_chars(first, last, value);
  // The first condition catches values beyond 64 bits, the second text left over after the digits,
  // as in "12a".
  return result.ec == std::errc() && result.ptr == last;
}

// A real field of an F, E, D or G edit: without a decimal point the last
// DECIMALS digits of the mantissa are decimals.
bool read_real_with_decimals(std::string_view field, int decimals, double& value) {
  const std::string text = without_blanks(field);
  if (decimals == 0 || text.find('.') != std::string::npos) return read_real_field(field, value);
  if (!read_real_field(text, value)) return false;
  // Split off the exponent (a letter, or a sign after the first character)
  // and read the mantissa with the exponent lowered by DECIMALS.
  std::size_t split = 1;
  while (split < text.size() && std::isdigit(static_cast<unsigned char>(text[split]))) ++split;
  long exponent = 0;
  if (split < text.size()) {
    std::size_t at = split;
    if (std::isalpha(static_cast<unsigned char>(text[at]))) ++at;
    int parsed = 0;
    if (!read_integer_field(std::string_view(text).substr(at), parsed)) return false;
    exponent = parsed;
  }
  // With 2 decimals, "12345" becomes "12345E-2", which is 123.45, and "1234E2" becomes "1234E0",
  // which is 1234.
  const std::string scaled =
      text.substr(0, split) + "E" + std::to_string(exponent - static_cast<long>(decimals));
  return read_real_field(scaled, value);
}

}  // namespace

void stop_reading(int iout, int unit, std::string_view problem) {
  const int target = iout >= 1 ? iout : 0;
  write_line(target, "");
  write_line(target, " ERROR: " + std::string(problem));
  const std::string& file = unit_file_name(unit);
  if (!file.empty()) {
    write_line(target,
               " Line " + std::to_string(unit_line_number(unit)) + " of file \"" + file + "\"");
  }
  UTL_STOP();
}

void read_required_line(int unit, int iout, std::string& line, std::string_view what) {
  const ReadStatus status = unit_read_line(unit, line, kInputLineLength);
  if (status == ReadStatus::kEnd) {
    stop_reading(iout, unit, "End of file while reading " + std::string(what));
  }
  if (status == ReadStatus::kError) stop_reading(iout, unit, "Cannot read " + std::string(what));
}

ValueReader::ValueReader(int unit, int iout, std::string_view format, std::string what)
    : unit_(unit), iout_(iout), what_(std::move(what)) {
  format_text_ = trim(format);
  free_ = same_upper(format_text_, "(FREE)");
  if (!free_) parse_format(format_text_);
}

// Preloads the only line there will be: next_line() then stops the run instead of reading the
// unit, and start_record() keeps the line.
void ValueReader::use_single_line(std::string line) {
  single_line_ = true;
  line_ = std::move(line);
  have_line_ = true;
  column_ = 0;
}

void ValueReader::fail(std::string_view problem) const { stop_reading(iout_, unit_, problem); }

// Turns the format into the flat list items_ that next_field() walks. A group becomes a start and
// an end item that hold each other's index in match: "(2(I5,F10.2),3X)" gives start, integer,
// real, end and skip, with match 3 in the start and 0 in the end.
void ValueReader::parse_format(std::string_view format) {
  const auto bad = [&] {
    fail("Cannot read " + what_ + " with the format \"" + std::string(format) + "\"");
  };
  const std::string text = to_upper(without_blanks(format));
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') bad();
  std::vector<std::size_t> open;
  std::size_t i = 1;
  const std::size_t end = text.size() - 1;
  // Reads the digits at i, or gives FALLBACK when there are none; a fallback of -1 lets the caller
  // tell a missing number from a 0. The cap stops the run long before the value could overflow.
  const auto number = [&](int fallback) {
    if (i >= end || !std::isdigit(static_cast<unsigned char>(text[i]))) return fallback;
    long value = 0;
    while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) {
      value = value * 10 + (text[i++] - '0');
      if (value > 1000000) bad();
    }
    return static_cast<int>(value);
  };
  int data_items = 0;
  while (i < end) {
    if (text[i] == ',') {
      ++i;
      continue;
    }
    // number(1) gives 1 for both "1)" and ")", so the presence of digits is kept to refuse a count
    // before a closing parenthesis.
    const bool counted = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    const int repeat = number(1);
    if (i >= end) bad();
    const char c = text[i++];
    if (c == '(') {
      if (repeat < 1) bad();
      open.push_back(items_.size());
      items_.push_back({Kind::kGroupStart, repeat});
    } else if (c == ')') {
      if (open.empty() || counted) bad();
      const std::size_t start = open.back();
      open.pop_back();
      items_[start].match = static_cast<int>(items_.size());
      items_.push_back({Kind::kGroupEnd, 1, 0, 0, static_cast<int>(start)});
    } else if (c == 'X') {
      // The count of an X edit is a distance in columns, so it is stored as the width.
      items_.push_back({Kind::kSkip, 1, repeat});
    } else if (c == '/') {
      for (int k = 0; k < repeat; ++k) items_.push_back({Kind::kNewLine});
    } else if (c == 'I' || c == 'F' || c == 'E' || c == 'D' || c == 'G') {
      if (c == 'E' && i < end && (text[i] == 'S' || text[i] == 'N')) ++i;
      const int width = number(0);
      int decimals = 0;
      if (i < end && text[i] == '.') {
        ++i;
        decimals = number(-1);
        if (decimals < 0) bad();
      } else if (c != 'I') {
        bad();
      }
      // An exponent width, such as the E3 in E12.4E3, is checked but not stored: reading takes the
      // exponent as the field has it.
      if ((c == 'E' || c == 'G') && i < end && text[i] == 'E') {
        ++i;
        if (number(-1) < 0) bad();
      }
      if (width < 1 || repeat < 1) bad();
      items_.push_back({c == 'I' ? Kind::kInteger : Kind::kReal, repeat, width, decimals});
      ++data_items;
    } else {
      bad();
    }
  }
  // Without a data edit, next_field() would go through line after line and never return a field.
  if (!open.empty() || data_items == 0) bad();
  // Reversion goes to the last group that is not inside another one.
  int depth = 0;
  // For "(I5,2(F8.2),3(I4))" the outer groups start at items 1 and 4, so revert_ ends as 4.
  for (std::size_t k = 0; k < items_.size(); ++k) {
    if (items_[k].kind == Kind::kGroupStart && depth++ == 0) revert_ = k;
    if (items_[k].kind == Kind::kGroupEnd) --depth;
  }
}

void ValueReader::next_line() {
  if (single_line_) fail("Too few values in the line for " + what_);
  read_required_line(unit_, iout_, line_, what_);
  have_line_ = true;
  column_ = 0;
}

// Drops pending repeats, the place in the format and, unless a single line was given, the rest of
// the current line. The new line is read only when the next value is asked for.
void ValueReader::start_record() {
  if (!single_line_) have_line_ = false;
  repeats_left_ = 0;
  item_ = 0;
  item_repeats_left_ = 0;
  groups_.clear();
}

std::string ValueReader::next_word() {
  if (repeats_left_ > 0) {
    --repeats_left_;
    return repeated_word_;
  }
  while (true) {
    if (!have_line_) next_line();
    while (column_ < line_.size() && is_separator(line_[column_])) ++column_;
    // Only separators were left: the loop fetches the next line, so blank lines are passed over
    // and a record may span several lines.
    if (column_ >= line_.size()) {
      have_line_ = false;
      continue;
    }
    const std::size_t start = column_;
    while (column_ < line_.size() && !is_separator(line_[column_])) ++column_;
    std::string word = line_.substr(start, column_ - start);
    const std::size_t star = word.find('*');
    // "3*1.5" returns "1.5" now and leaves two repeats for the next calls. A word that starts with
    // a star is not taken as a repeat and goes back whole.
    if (star != std::string::npos && star > 0) {
      std::int64_t count = 0;
      const std::string value = word.substr(star + 1);
      if (!read_integer64(word.substr(0, star), count) || count < 1 ||
          count > std::numeric_limits<long>::max() || value.empty()) {
        fail("Cannot read \"" + word + "\" as a value of " + what_);
      }
      repeated_word_ = value;
      repeats_left_ = static_cast<long>(count) - 1;
      return value;
    }
    return word;
  }
}

ValueReader::Field ValueReader::next_field() {
  while (true) {
    if (!have_line_) next_line();
    // The format is used up while values are still wanted, so a new line starts and the walk
    // resumes at revert_. groups_ is cleared because a group start met there pushes its own entry
    // with the full count.
    if (item_ >= items_.size()) {
      next_line();
      item_ = revert_;
      groups_.clear();
      continue;
    }
    const Item& it = items_[item_];
    switch (it.kind) {
      case Kind::kGroupStart:
        groups_.push_back({item_, it.repeat});
        ++item_;
        continue;
      case Kind::kGroupEnd:
        // A count of 2 drops to 1 at the first end, and the walk returns to the item after the
        // start, since the start itself would push a second entry. At the second end it reaches 0
        // and the group is left.
        if (--groups_.back().second > 0) {
          item_ = groups_.back().first + 1;
        } else {
          groups_.pop_back();
          ++item_;
        }
        continue;
      case Kind::kSkip:
        column_ += static_cast<std::size_t>(it.width);
        ++item_;
        continue;
      case Kind::kNewLine:
        next_line();
        ++item_;
        continue;
      case Kind::kInteger:
      case Kind::kReal:
        break;
    }
    // 0 means that this edit has not begun. The count lives across calls, so 3F8.2 serves three
    // calls before item_ moves on.
    if (item_repeats_left_ == 0) item_repeats_left_ = it.repeat;
    Field field{std::string(), it.kind, it.decimals};
    // A field past the end of a short line stays empty and one that straddles the end is cut, yet
    // column_ still moves by the full width.
    if (column_ < line_.size())
      field.text = line_.substr(column_, static_cast<std::size_t>(it.width));
    column_ += static_cast<std::size_t>(it.width);
    if (--item_repeats_left_ == 0) ++item_;
    return field;
  }
}

double ValueReader::real() {
  double value = 0.0;
  if (free_) {
    const std::string word = next_word();
    if (!read_real_field(word, value)) {
      fail("Cannot read \"" + word + "\" as a number of " + what_);
    }
    return value;
  }
  const Field field = next_field();
  // Fixed form ties each value to the kind of its edit, so callers must ask for integers and reals
  // in the order the format lays out.
  if (field.kind != Kind::kReal)
    fail("The format gives an integer field for a real value of " + what_);
  if (!read_real_with_decimals(field.text, field.decimals, value)) {
    fail("Cannot read \"" + trim(field.text) + "\" as a number of " + what_);
  }
  return value;
}

std::int64_t ValueReader::integer() {
  std::int64_t value = 0;
  if (free_) {
    const std::string word = next_word();
    // Free form has no edit to compare with, so the word alone decides: "1.5" is refused because
    // the point is left over.
    if (!read_integer64(word, value)) {
      fail("Cannot read \"" + word + "\" as an integer of " + what_);
    }
    return value;
  }
  const Field field = next_field();
  if (field.kind != Kind::kInteger)
    fail("The format gives a real field for an integer of " + what_);
  if (!read_integer64(field.text, value)) {
    fail("Cannot read \"" + trim(field.text) + "\" as an integer of " + what_);
  }
  return value;
}

}  // namespace kalvorin
