// Free-form reading: items, separators, repeat counts and the slash.
#include "input/list_reader.h"

#include "base/text_util.h"
#include "input/number_reader.h"

namespace kalvorin {
namespace {

bool is_blank_char(char c) { return c == ' ' || c == '\t'; }
// A quote is not among these, so one in the middle of a word, as in it's, stays part of the word.
bool ends_item(char c) { return is_blank_char(c) || c == ',' || c == '/'; }
bool is_quote(char c) { return c == '\'' || c == '"'; }

}  // namespace

ListReader::ListReader(RunContext& ctx, int unit) : ValueReader(ctx, unit) {}

ListReader::ListReader(std::string_view text, std::string name)
    : ValueReader(text, std::move(name)) {}

// With started_ false the next item comes from a fresh line, so whatever is left of the current
// line is dropped, as are unused repeats. A pending comma at the start makes an opening comma an
// error.
void ListReader::begin() {
  started_ = false;
  slashed_ = false;
  comma_pending_ = true;
  position_ = 0;
  repeats_left_ = 0;
}

ReadOutcome ListReader::next_item(bool as_text) {
  // Copies come before the slash test and before any look at the line; item_ must therefore stay
  // unchanged until the last copy is handed out.
  if (repeats_left_ > 0) {
    --repeats_left_;
    return ReadOutcome::kOk;
  }
  // The slash holds for every later call until begin() clears it.
  if (slashed_) return ReadOutcome::kSlash;
  for (;;) {
    // comma_pending_ is left alone across the line change: a comma that ends one line and a comma
    // that opens the next enclose a null value. Going round again tests the new line's length,
    // which passes over empty lines.
    if (!started_ || position_ >= line().size()) {
      ReadOutcome outcome = read_line();
      if (outcome != ReadOutcome::kOk) return outcome;
      started_ = true;
      position_ = 0;
      continue;
    }
    const std::string& text = line();
    const char c = text[position_];
    if (is_blank_char(c)) {
      ++position_;
    } else if (c == ',') {
      // Blanks do not touch the flag, so "1 , 2" has one separator, while in "1,,2" the second
      // comma finds it still set.
      if (comma_pending_) {
        return fail(ReadOutcome::kError, "Missing value before a comma in column " +
                                             std::to_string(position_ + 1) + place());
      }
      comma_pending_ = true;
      ++position_;
    } else if (c == '/') {
      slashed_ = true;
      return ReadOutcome::kSlash;
    } else if (as_text && is_quote(c)) {
      comma_pending_ = false;
      return quoted_item();
    } else {
      // The character at position_ ends no item, so the token has at least one character, which
      // the look at token[0] below relies on. The separator itself is left for the next call.
      std::size_t end = position_;
      while (end < text.size() && !ends_item(text[end])) ++end;
      std::string_view token(text.data() + position_, end - position_);
      position_ = end;
      comma_pending_ = false;
      const std::size_t star = token.find('*');
      if (star == std::string_view::npos) {
        item_.assign(token);
        return ReadOutcome::kOk;
      }
      long long count = 0;
      std::string_view value = token.substr(star + 1);
      // The count must be an unsigned integer of at least 1, so 0*5 and +3*5 are refused when a
      // number is wanted.
      const bool counted = read_integer_token(token.substr(0, star), count) && count >= 1 &&
                           token[0] != '+' && token[0] != '-';
      // A text such as A*B is a name, not a repeat count.
      if (as_text && !counted) {
        item_.assign(token);
        return ReadOutcome::kOk;
      }
      if (!counted) {
        return fail(ReadOutcome::kError,
                    "Bad repeat count in \"" + shown_word(token) + "\"" + place());
      }
      if (value.empty()) {
        return fail(ReadOutcome::kError, "Missing value after the repeat count \"" +
                                             shown_word(token) + "\"" + place());
      }
      item_.assign(value);
      // This call hands out the first copy: 3*1.5 leaves two for the calls that follow.
      repeats_left_ = static_cast<long>(count - 1);
      return ReadOutcome::kOk;
    }
  }
}

// Expects position_ to be at the opening quote. Only that same character closes the text, so the
// other kind of quote may stand inside; the closing one must be on the same line.
ReadOutcome ListReader::quoted_item() {
  const std::string& text = line();
  const char quote = text[position_];
  const std::size_t open = position_;
  item_.clear();
  std::size_t at = open + 1;
  for (;;) {
    const std::size_t close = text.find(quote, at);
    if (close == std::string::npos) {
      return fail(ReadOutcome::kError,
                  "Unmatched quote in column " + std::to_string(open + 1) + place());
    }
    item_.append(text, at, close - at);
    // For 'it''s' the first pass appends it, the doubled quote adds one apostrophe, and the search
    // resumes at the s. Two quotes alone give an empty text, which counts as a value.
    if (close + 1 < text.size() && text[close + 1] == quote) {
      item_.push_back(quote);
      at = close + 2;
      continue;
    }
    position_ = close + 1;
    return ReadOutcome::kOk;
  }
}

ReadOutcome ListReader::next_text(std::string& value) {
  ReadOutcome outcome = next_item(true);
  // Copied, not moved, because further repeats read item_ again; without an item `value` keeps
  // what it had.
  if (outcome == ReadOutcome::kOk) value = item_;
  return outcome;
}

ReadOutcome ListReader::next_real(double& value) {
  ReadOutcome outcome = next_item();
  if (outcome != ReadOutcome::kOk) return outcome;
  // The item is already consumed at this point, so after a failure the next call goes on behind
  // it, or to its next copy.
  if (!read_real_token(item_, value)) {
    return fail(ReadOutcome::kError,
                "Cannot read \"" + shown_word(item_) + "\" as a number" + place());
  }
  return ReadOutcome::kOk;
}

ReadOutcome ListReader::next_integer(long long& value) {
  ReadOutcome outcome = next_item();
  if (outcome != ReadOutcome::kOk) return outcome;
  // Each copy of a repeated item is converted afresh from its text, so one repeat may serve both
  // integer and real reads.
  if (!read_integer_token(item_, value)) {
    return fail(ReadOutcome::kError,
                "Cannot read \"" + shown_word(item_) + "\" as an integer" + place());
  }
  return ReadOutcome::kOk;
}

}  // namespace kalvorin
