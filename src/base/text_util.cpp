// Small text helpers shared by every subsystem.
#include "base/text_util.h"

#include <algorithm>

namespace kalvorin {

bool is_blank(std::string_view text) {
  // Empty text counts as blank; a tab does not, since the space is the one character skipped.
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string trim_right(std::string_view text) { return std::string(trim_right_view(text)); }

std::string trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  // Without this return, substr would throw std::out_of_range for a text that is empty or all
  // blanks.
  if (first == std::string_view::npos) return {};
  return std::string(trim_right_view(text.substr(first)));
}

std::string to_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string to_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool same_upper(std::string_view a, std::string_view b) {
  // Trimming just the views avoids copies; "yes  " equals "YES", while " yes" does not, because
  // leading blanks count.
  a = trim_right_view(a);
  b = trim_right_view(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string fit(std::string_view text, std::size_t width) {
  std::string out;
  append_fit(out, text, width);
  return out;
}

void append_fit(std::string& out, std::string_view text, std::size_t width) {
  // Never above width, so the unsigned subtraction below cannot wrap: at width 5, "abc" gets two
  // blanks and "abcdefg" becomes "abcde".
  const std::size_t kept = std::min(text.size(), width);
  out.append(text.data(), kept);
  out.append(width - kept, ' ');
}

std::string right_align(std::string_view text, std::size_t width) {
  // Also keeps the subtraction below from wrapping; "12" in 5 columns gets three blanks in front.
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string shown_word(std::string_view word) {
  constexpr std::size_t kShown = 40;
  // A word of 40 characters stays whole; one of 41 is shown as 40 and the dots, 43 in all.
  if (word.size() <= kShown) return std::string(word);
  return std::string(word.substr(0, kShown)) + "...";
}

}  // namespace kalvorin
