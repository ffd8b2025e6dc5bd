// Parsing of reading formats and reading of values by their fields.
#include "input/format_reader.h"

#include <algorithm>

#include "base/text_util.h"
#include "input/number_reader.h"

namespace kalvorin {
namespace {

// A format that expands to more items than this is refused.
constexpr std::size_t kMaxItems = 1 << 20;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Recursive-descent parser of a format without blanks, in upper case.
class FormatParser {
 public:
  explicit FormatParser(std::string compact) : s_(std::move(compact)) {}

  // The whole format: "(" list ")" and nothing after.
  bool parse(std::vector<FormatItem>& items, std::size_t& restart) {
    if (s_.empty() || s_[0] != '(') return fail("it does not begin with \"(\"");
    pos_ = 1;
    if (!parse_list(items, &restart)) return false;
    if (pos_ != s_.size()) return fail("there is text after its closing \")\"");
    return true;
  }

  const std::string& problem() const { return problem_; }

 private:
  bool fail(const std::string& what) {
    problem_ = what;
    return false;
  }
  // Quotes up to 12 characters from pos_ on, so what the message shows depends on how far the
  // caller has already advanced: (-2F5.0) is refused at "F5.0)", after the sign and the number.
  bool fail_here(const std::string& what) {
    return fail(what + " at \"" + s_.substr(pos_, 12) + "\"");
  }

  bool at_end() const { return pos_ >= s_.size(); }

  // Writes n only on success. parse_list relies on this: with no digits before an edit, as in
  // F5.0, its preset count of 1 stays. The limit of 1000000000 keeps the cast to int in range.
  bool read_number(int& n) {
    if (at_end() || !is_digit(s_[pos_])) return false;
    long long value = 0;
    while (!at_end() && is_digit(s_[pos_])) {
      value = value * 10 + (s_[pos_++] - '0');
      if (value > 1000000000) return false;
    }
    n = static_cast<int>(value);
    return true;
  }

  // The size is checked before the insert, so a huge repeat count is refused without allocating
  // memory for it.
  bool append(std::vector<FormatItem>& out, const FormatItem& item, int repeat) {
    if (out.size() + static_cast<std::size_t>(repeat) > kMaxItems) return fail("it is too long");
    out.insert(out.end(), static_cast<std::size_t>(repeat), item);
    return true;
  }

  // Items up to and including the ")" that closes the current group.
  // `restart` is given at the top level only.
  bool parse_list(std::vector<FormatItem>& out, std::size_t* restart) {
    for (;;) {
      if (at_end()) return fail("a \")\" is missing");
      const char c = s_[pos_];
      if (c == ')') {
        ++pos_;
        return true;
      }
      // Separators are skipped wherever they stand, so a comma between edits is optional, and a
      // colon adds no item because it has no effect on reading.
      if (c == ',' || c == ':') {
        ++pos_;
        continue;
      }
      int sign = 0;
      if (c == '+' || c == '-') {
        sign = c == '-' ? -1 : 1;
        ++pos_;
      }
      int count = 1;
      const bool counted = read_number(count);
      if (sign != 0 && !counted) return fail_here("a sign needs a scale factor");
      if (at_end()) return fail("a \")\" is missing");
      const char letter = s_[pos_];
      // P is handled before the checks on signs and repeat counts because its number is a value,
      // not a count: 0P and -1P are valid. The edit after it, as in 2PF6.0, is read by the next
      // pass of the loop with its own repeat count.
      if (letter == 'P') {
        if (!counted) return fail_here("P needs a scale factor");
        ++pos_;
        FormatItem item{FormatItem::Kind::kScale, sign < 0 ? -count : count, 0, "P"};
        if (!append(out, item, 1)) return false;
        continue;
      }
      if (sign != 0) return fail_here("a sign is allowed only before P");
      if (counted && count < 1) return fail_here("a repeat count must be at least 1");
      if (letter == 'X') {
        ++pos_;
        // The number before X is the distance to skip, so 3X becomes one item of width 3, whereas
        // 3/ below becomes three items that each read a line.
        if (!append(out, {FormatItem::Kind::kSkip, count, 0, "X"}, 1)) return false;
      } else if (letter == '/') {
        ++pos_;
        if (!append(out, {FormatItem::Kind::kNextLine, 0, 0, "/"}, count)) return false;
      } else if (letter == '(') {
        ++pos_;
        std::vector<FormatItem> group;
        // Nested groups get no restart pointer, so only groups directly inside the outer
        // parentheses can move the restart.
        if (!parse_list(group, nullptr)) return false;
        // Taken before the copies are added, so that a restart repeats the whole group with its
        // count. Each later top-level group overwrites it: (I5,3(2X,F10.0),2(I2)) has 1 + 6 items
        // before its last group, giving 7. After an empty last group it equals the number of
        // items.
        if (restart) *restart = out.size();
        // An empty group adds nothing however often it is repeated; counting
        // through its repeats would make nested empty groups take hours.
        for (int i = 0; i < count && !group.empty(); ++i) {
          if (out.size() + group.size() > kMaxItems) return fail("it is too long");
          out.insert(out.end(), group.begin(), group.end());
        }
      } else if (letter == 'T') {
        if (counted) return fail_here("T takes no repeat count");
        if (!parse_tab(out)) return false;
      } else {
        if (!parse_edit(out, count)) return false;
      }
    }
  }

  bool parse_tab(std::vector<FormatItem>& out) {
    const std::size_t start = pos_++;
    FormatItem::Kind kind = FormatItem::Kind::kTab;
    if (!at_end() && (s_[pos_] == 'L' || s_[pos_] == 'R')) {
      kind = s_[pos_] == 'L' ? FormatItem::Kind::kTabLeft : FormatItem::Kind::kTabRight;
      ++pos_;
    }
    int columns = 0;
    // Tn counts columns from 1 and next_field subtracts 1 from it as an unsigned number, so T0
    // must be refused here. TL0 and TR0 are harmless moves by nothing.
    if (!read_number(columns) || (kind == FormatItem::Kind::kTab && columns < 1)) {
      return fail_here("a tab needs its column");
    }
    return append(out, {kind, columns, 0, s_.substr(start, pos_ - start)}, 1);
  }

  bool parse_edit(std::vector<FormatItem>& out, int repeat) {
    const std::size_t start = pos_;
    const char letter = s_[pos_];
    bool exponent_width = false;
    FormatItem item;
    // The two-letter edits are tested before the single E, which would otherwise consume the E and
    // then find S or N where the width should be.
    if (s_.compare(pos_, 2, "ES") == 0 || s_.compare(pos_, 2, "EN") == 0) {
      pos_ += 2;
      exponent_width = true;
    } else if (letter == 'E' || letter == 'G') {
      ++pos_;
      exponent_width = true;
    } else if (letter == 'F' || letter == 'D') {
      ++pos_;
    } else if (letter == 'I') {
      ++pos_;
      item.kind = FormatItem::Kind::kInteger;
    } else {
      return fail_here("this is not an edit for reading numbers");
    }
    if (!read_number(item.width) || item.width < 1) return fail_here("a field width is missing");
    if (item.kind == FormatItem::Kind::kInteger) {
      int minimum = 0;  // Iw.m: the minimum digits matter to writing only
      if (!at_end() && s_[pos_] == '.') {
        ++pos_;
        if (!read_number(minimum)) return fail_here("digits are missing after \".\"");
      }
    } else {
      if (at_end() || s_[pos_] != '.') return fail_here("\".\" and the decimals are missing");
      ++pos_;
      if (!read_number(item.decimals)) return fail_here("the decimals are missing");
      int digits = 0;
      // Only E, G, ES and EN take an exponent part. After F or D an E begins the next edit, so
      // F5.2E10.3 is two edits without a comma. The digits are checked but not kept, since they do
      // not affect reading.
      if (exponent_width && !at_end() && s_[pos_] == 'E') {
        ++pos_;
        if (!read_number(digits)) return fail_here("the exponent digits are missing");
      }
    }
    // Cut from the compacted text, so messages show "f 4 . 1" as F4.1.
    item.name = s_.substr(start, pos_ - start);
    return append(out, item, repeat);
  }

  std::string s_;
  std::size_t pos_ = 0;
  std::string problem_;
};

bool is_field_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool ReadFormat::parse(std::string_view text, std::string& error) {
  text_.assign(text);
  while (!text_.empty() && is_field_blank(text_.back())) text_.pop_back();
  while (!text_.empty() && is_field_blank(text_.front())) text_.erase(0, 1);
  // Blanks are removed everywhere, even inside numbers, so "1 0 F5.0" is 10F5.0. text_ keeps the
  // inner blanks and the case for messages.
  std::string compact;
  for (char c : text_)
    if (!is_field_blank(c)) compact.push_back(c);
  items_.clear();
  restart_ = 0;
  FormatParser parser(to_upper(compact));
  if (!parser.parse(items_, restart_)) {
    error = "Cannot use \"" + text_ + "\" as a reading format: " + parser.problem();
    return false;
  }
  bool has_value = false;
  restart_has_value_ = false;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].kind == FormatItem::Kind::kReal || items_[i].kind == FormatItem::Kind::kInteger) {
      has_value = true;
      // Without a top-level group restart_ is still 0, so any value edit counts here. In (I4,2(X))
      // the restart is 1 and I4 lies before it, so the flag stays false although the format itself
      // is accepted.
      if (i >= restart_) restart_has_value_ = true;
    }
  }
  if (!has_value) {
    error = "Cannot use \"" + text_ + "\" as a reading format: it has no edit for a value";
  }
  return has_value;
}

// Removes the blanks, finds the exponent, and combines implied decimals and scale factor into one
// power of ten to subtract from it.
bool read_formatted_real(std::string_view field, int decimals, int scale, double& value) {
  std::string text;
  text.reserve(field.size());
  for (char c : field)
    if (!is_field_blank(c)) text.push_back(c);
  if (text.empty()) {
    value = 0.0;
    return true;
  }
  const bool has_point = text.find('.') != std::string::npos;
  std::size_t exponent_start = text.find_first_of("EeDd");
  // An exponent may have no letter, as in 2.5+10. The search begins at the second character so
  // that the sign of the number itself is not taken for one.
  if (exponent_start == std::string::npos) exponent_start = text.find_first_of("+-", 1);
  const bool has_exponent = exponent_start != std::string::npos;
  // A point cancels the implied decimals and an exponent cancels the scale factor. With F5.2,
  // 12345 gets shift 2 and reads as 12345e-2, or 123.45; with -1P and F4.0, 12.5 gets shift -1 and
  // reads as 125.
  const int shift = (has_point ? 0 : decimals) + (has_exponent ? 0 : scale);
  if (shift == 0) return read_real_token(text, value, true);
  // Apply the implied decimals and the scale factor to the exponent, so
  // that the value is rounded once (and a field whose digits alone would
  // overflow still reads when the shift brings it into range). The shifted
  // text is checked as strictly as the field itself.
  long long exponent = 0;
  if (has_exponent) {
    std::size_t digits = exponent_start;
    // Skips the letter but keeps a sign, so D-03 passes on -03.
    if (text[digits] != '+' && text[digits] != '-') ++digits;
    if (!read_integer_token(text.substr(digits), exponent)) return false;
    // Far past any double either way; keeps the shift below from overflowing.
    exponent = std::clamp(exponent, -1000000LL, 1000000LL);
    text.resize(exponent_start);
  }
  // With F12.3, 633639D303 becomes 633639e300, which fits a double where the digits with the
  // original exponent would not.
  text += 'e' + std::to_string(exponent - shift);
  return read_real_token(text, value);
}

FormatReader::FormatReader(RunContext& ctx, int unit, ReadFormat format)
    : ValueReader(ctx, unit), format_(std::move(format)) {}

FormatReader::FormatReader(std::string_view text, ReadFormat format, std::string name)
    : ValueReader(text, std::move(name)), format_(std::move(format)) {}

// Makes the next value start on a new line at the first item. The scale factor is cleared here and
// not when the format starts again, so within one read a kP also holds for the edits before it on
// later lines.
void FormatReader::begin() {
  started_ = false;
  index_ = 0;
  column_ = 0;
  scale_ = 0;
}

// Valid once next_field has reached a value edit: column_ is then just past the field, which
// equals its last column counted from 1. A six-wide field starting at index 6 gives columns 7-12.
std::string FormatReader::field_place() const {
  return " in columns " + std::to_string(field_start_ + 1) + "-" + std::to_string(column_) +
         place();
}

ReadOutcome FormatReader::next_field(FormatItem::Kind wanted, const FormatItem*& edit,
                                     std::string_view& field) {
  const std::vector<FormatItem>& items = format_.items();
  // The first line is read only when a value is asked for, and a failed read leaves started_
  // false.
  if (!started_) {
    ReadOutcome outcome = read_line();
    if (outcome != ReadOutcome::kOk) return outcome;
    started_ = true;
  }
  for (;;) {
    // Checked only when another value is wanted, so a read that ends exactly with the format does
    // not consume a further line.
    if (index_ == items.size()) {
      // Without this check the loop would read line after line to the end of the input and never
      // reach a value.
      if (!format_.restart_has_value()) {
        return fail(ReadOutcome::kError, "Format " + format_.text() +
                                             " is used up and the group it starts again at has "
                                             "no edit for a value" +
                                             place());
      }
      ReadOutcome outcome = read_line();
      if (outcome != ReadOutcome::kOk) return outcome;
      column_ = 0;
      index_ = format_.restart();
    }
    const FormatItem& item = items[index_++];
    const std::size_t width = static_cast<std::size_t>(item.width);
    switch (item.kind) {
      case FormatItem::Kind::kSkip:
      case FormatItem::Kind::kTabRight:
        // Moving past the end of the line is no error in itself; only a value edit that starts
        // there fails.
        column_ += width;
        break;
      case FormatItem::Kind::kTab:
        column_ = width - 1;
        break;
      case FormatItem::Kind::kTabLeft:
        // Stops at the first column, as the unsigned subtraction would otherwise wrap around.
        column_ = column_ > width ? column_ - width : 0;
        break;
      case FormatItem::Kind::kScale:
        // Uses item.width and not the unsigned width, because k may be negative.
        scale_ = item.width;
        break;
      case FormatItem::Kind::kNextLine: {
        ReadOutcome outcome = read_line();
        if (outcome != ReadOutcome::kOk) return outcome;
        column_ = 0;
        break;
      }
      case FormatItem::Kind::kReal:
      case FormatItem::Kind::kInteger: {
        // edit points into the items of format_ and field is a view of the line, so the caller
        // uses both before asking for another value.
        edit = &item;
        field_start_ = column_;
        column_ += width;
        const std::string& text = line();
        if (field_start_ >= text.size()) {
          return fail(ReadOutcome::kError, "The value of edit " + item.name +
                                               " is missing: the line ends before column " +
                                               std::to_string(field_start_ + 1) + place());
        }
        // substr shortens the field when the line ends inside it, while column_ has still advanced
        // by the full width.
        field = std::string_view(text).substr(field_start_, width);
        if (item.kind != wanted) {
          const bool real = wanted == FormatItem::Kind::kReal;
          return fail(ReadOutcome::kError,
                      "Format " + format_.text() +
                          (real ? " gives the integer edit " : " gives the real edit ") +
                          item.name + (real ? " for a real value" : " for an integer value") +
                          field_place());
        }
        return ReadOutcome::kOk;
      }
    }
  }
}

ReadOutcome FormatReader::next_real(double& value) {
  const FormatItem* edit = nullptr;
  std::string_view field;
  ReadOutcome outcome = next_field(FormatItem::Kind::kReal, edit, field);
  if (outcome != ReadOutcome::kOk) return outcome;
  if (!read_formatted_real(field, edit->decimals, scale_, value)) {
    return fail(ReadOutcome::kError,
                "Cannot read \"" + shown_word(field) + "\" as a number" + field_place());
  }
  return ReadOutcome::kOk;
}

ReadOutcome FormatReader::next_integer(long long& value) {
  const FormatItem* edit = nullptr;
  std::string_view field;
  ReadOutcome outcome = next_field(FormatItem::Kind::kInteger, edit, field);
  if (outcome != ReadOutcome::kOk) return outcome;
  std::string text(field);
  // Tabs count as blanks in real fields too; they are replaced in a copy, so that the message
  // below shows the field as it was read.
  for (char& c : text)
    if (c == '\t') c = ' ';
  if (!read_integer_field(text, value)) {
    return fail(ReadOutcome::kError,
                "Cannot read \"" + shown_word(field) + "\" as an integer" + field_place());
  }
  return ReadOutcome::kOk;
}

}  // namespace kalvorin
