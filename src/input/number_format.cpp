#include "input/number_format.h"

#include <charconv>

namespace kalvorin {

void append_I(std::string& out, long long value, int w) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  int length = static_cast<int>(result.ptr - digits);
  if (length > w) {
    out.append(static_cast<std::size_t>(w), '*');
    return;
  }
  out.append(static_cast<std::size_t>(w - length), ' ');
  out.append(digits, static_cast<std::size_t>(length));
}

std::string edit_I(long long value, int w) {
  std::string out;
  append_I(out, value, w);
  return out;
}

}  // namespace kalvorin
