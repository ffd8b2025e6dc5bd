// Small text helpers shared by every subsystem.
#ifndef KALVORIN_BASE_TEXT_UTIL_H_
#define KALVORIN_BASE_TEXT_UTIL_H_

#include <string>
#include <string_view>

namespace kalvorin {

// True when `text` holds nothing but blanks.
bool is_blank(std::string_view text);

// `text` without trailing blanks.
std::string trim_right(std::string_view text);
// Inline: the template writer and the extraction call it for every line.
inline std::string_view trim_right_view(std::string_view text) {
  std::size_t length = text.size();
  while (length > 0 && text[length - 1] == ' ') --length;
  return text.substr(0, length);
}

// `text` without leading and trailing blanks.
std::string trim(std::string_view text);

// Letters a-z and A-Z converted; nothing else changes.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// Equal without regard to case and trailing blanks.
bool same_upper(std::string_view a, std::string_view b);

// `text` cut to `width` characters and blank-padded to it.
std::string fit(std::string_view text, std::size_t width);
// The same appended to `out`, for the long tables (no string per cell).
void append_fit(std::string& out, std::string_view text, std::size_t width);

// `text` right-aligned in `width` columns (not cut).
std::string right_align(std::string_view text, std::size_t width);

// A word of the input as a message shows it: its first 40 characters and
// "..." when it is longer, so that a message stays readable whatever the
// file held.
std::string shown_word(std::string_view word);

}  // namespace kalvorin

#endif  // KALVORIN_BASE_TEXT_UTIL_H_
