// Fuzz target of the number writer and the fixed-width edits. The input is
// one line "width protocol nopoint value" (value in any form strtod takes,
// hexadecimal included, so that every double can be written). The writer
// must keep its rules: a text no wider than the field and the protocol
// allow, a decimal point unless "nopoint", a read-back value equal to the
// text's, and the text the nearest of its digits to the value.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/run_context.h"
#include "fuzz_support.h"
#include "input/number_format.h"
#include "input/number_reader.h"
#include "input/number_writer.h"
#include "platform/env.h"

namespace kalvorin::fuzz {
namespace {

// Power of ten of the last digit of a written number: the exponent after
// E or D less the digits after the point.
int last_digit_power(const std::string& text) {
  std::size_t letter = text.find_first_of("ED");
  std::size_t point = text.find('.');
  std::size_t mantissa_end = letter == std::string::npos ? text.size() : letter;
  int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa_end - point - 1);
  int exponent = letter == std::string::npos ? 0 : std::atoi(text.c_str() + letter + 1);
  return exponent - decimals;
}

void check_written(double value, int width, int protocol, int nopoint) {
  SystemEnv system;
  RunContext ctx(system);
  std::string word;
  double tval = 0.0;
  const int ifail = UTL_WRTSIG(ctx, value, {width, protocol, nopoint}, word, tval);
  if (ifail != 0) {
    require(word.empty(), "a failed write left a text");
    return;
  }
  const int cap = protocol == 0 ? 15 : 23;
  require(!word.empty() && static_cast<int>(word.size()) <= std::min(width, cap),
          "text wider than the field");
  require(word.find(' ') == std::string::npos, "text holds a blank");
  require(nopoint == 1 || word.find('.') != std::string::npos, "text without a decimal point");
  double read_back = 0.0;
  require(read_real_field(word, read_back) && read_back == tval,
          "read-back value is not the text's");
  // Rounded to the nearest text of its digits: within half a unit of the
  // last digit, give or take the rounding of the read-back double.
  const double half_unit = 0.5 * std::pow(10.0, last_digit_power(word));
  const double slack = 1e-12 * half_unit + 4e-16 * std::max(std::fabs(value), std::fabs(tval));
  require(std::fabs(tval - value) <= half_unit + slack, "text is not the nearest to the value");
}

// Every edit fills exactly its width.
void check_edits(double value, int width) {
  const int w = std::max(1, std::min(width, 60));
  const int d = std::min(w / 2, 20);
  require(edit_F(value, w, d).size() == static_cast<std::size_t>(w), "F edit of the wrong width");
  require(edit_E(value, w, d).size() == static_cast<std::size_t>(w), "E edit of the wrong width");
  require(edit_E(value, w, d, 3, 1).size() == static_cast<std::size_t>(w),
          "E edit with exponent digits of the wrong width");
  require(edit_D(value, w, d).size() == static_cast<std::size_t>(w), "D edit of the wrong width");
  require(edit_ES(value, w, d).size() == static_cast<std::size_t>(w), "ES edit of the wrong width");
  require(edit_G(value, w, d).size() == static_cast<std::size_t>(w), "G edit of the wrong width");
  if (std::isfinite(value) && std::fabs(value) < 9.2e18)
    require(edit_I(static_cast<long long>(value), w).size() == static_cast<std::size_t>(w),
            "I edit of the wrong width");
}

}  // namespace
}  // namespace kalvorin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kalvorin;
  std::string text(reinterpret_cast<const char*>(data), size);
  int width = 0, protocol = 0, nopoint = 0, used = 0;
  if (std::sscanf(text.c_str(), "%d %d %d %n", &width, &protocol, &nopoint, &used) < 3) return 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str() + used, &end);
  if (end == text.c_str() + used) return 0;
  // Widths past the longest text only repeat the longest; the writer's
  // callers pass protocols 0 to 2 and a nopoint flag of 0 or 1.
  width = std::max(-2, std::min(width, 40));
  protocol = std::abs(protocol) % 3;
  nopoint = nopoint != 0 ? 1 : 0;
  fuzz::check_written(value, width, protocol, nopoint);
  fuzz::check_edits(value, width);
  return 0;
}
