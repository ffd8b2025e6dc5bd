// Free-form reads of one keyitem value for the filters.
#include "input/free_value.h"

#include "base/text_util.h"
#include "input/number_reader.h"

namespace kalvorin {
namespace {

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// The first item, or an empty view when the text starts with no value (a
// blank text, a leading comma or slash, which would leave the target unset).
std::string_view first_item(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  if (start == text.size() || text[start] == ',' || text[start] == '/') return {};
  std::size_t end = start;
  while (end < text.size() && !is_separator(text[end]) && text[end] != '/') ++end;
  return text.substr(start, end - start);
}

}  // namespace

bool read_free_integer(std::string_view text, int& value) {
  std::string_view item = first_item(text);
  return !item.empty() && read_integer_field(item, value);
}

bool read_free_real(std::string_view text, double& value) {
  std::string_view item = first_item(text);
  return !item.empty() && read_real_field(item, value);
}

bool read_logical_word(std::string_view text, bool& value) {
  std::string word = to_upper(trim_right_view(text));
  if (word == "TRUE" || word == "T" || word == "YES" || word == "Y") {
    value = true;
    return true;
  }
  if (word == "FALSE" || word == "F" || word == "NO" || word == "N") {
    value = false;
    return true;
  }
  return false;
}

}  // namespace kalvorin
