// Fuzz target of the number readers, the reading formats, free-form
// reading and the word primitives. The input's first line is a reading
// format such as (2F10.0,I5); the rest is data. Every token of the input is
// also read as a number and compared with the C library's conversion of
// the same form, which is correctly rounded: a token of the Fortran form
// must read as the same double, any other text must not read at all.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"
#include "fuzz_support.h"
#include "input/format_reader.h"
#include "input/free_value.h"
#include "input/list_reader.h"
#include "input/number_reader.h"
#include "input/words.h"
#include "platform/env.h"

namespace kalvorin::fuzz {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// TOKEN in the form [sign]digits[.digits][E|D[sign]digits] (BARE: also an
// exponent of sign and digits without its letter), rewritten with "e" as
// strtod takes it; false for any other text.
bool real_form(std::string_view token, bool bare, std::string& normal) {
  std::size_t i = 0, n = token.size();
  if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < n && digit(token[i]); ++i) ++digits;
  if (i < n && token[i] == '.')
    for (++i; i < n && digit(token[i]); ++i) ++digits;
  if (digits == 0) return false;
  normal.assign(token.substr(0, i));
  if (i == n) return true;
  char c = token[i];
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++i;
  } else if (!(bare && (c == '+' || c == '-'))) {
    return false;
  }
  normal.push_back('e');
  std::size_t exponent_start = i;
  if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
  std::size_t exponent_digits = 0;
  for (; i < n && digit(token[i]); ++i) ++exponent_digits;
  if (exponent_digits == 0 || i != n) return false;
  normal.append(token.substr(exponent_start));
  return true;
}

void check_real_token(std::string_view token, bool bare) {
  double value = 0.0;
  const bool read = read_real_token(token, value, bare);
  std::string normal;
  if (!real_form(token, bare, normal)) {
    require(!read, "a text that is no number read as one");
    return;
  }
  const double expected = std::strtod(normal.c_str(), nullptr);
  if (std::isinf(expected)) {
    require(!read, "a number beyond the largest double read");
    return;
  }
  require(read, "a number did not read");
  require(value == expected && std::signbit(value) == std::signbit(expected),
          "a number read as another double");
}

void check_integer_token(std::string_view token) {
  long long value = 0;
  const bool read = read_integer_token(token, value);
  std::size_t i = token.size() > 0 && (token[0] == '+' || token[0] == '-') ? 1 : 0;
  bool form = i < token.size();
  for (std::size_t k = i; k < token.size(); ++k) form = form && digit(token[k]);
  if (!form) {
    require(!read, "a text that is no integer read as one");
    return;
  }
  std::string copy(token);
  errno = 0;
  const long long expected = std::strtoll(copy.c_str(), nullptr, 10);
  if (errno == ERANGE) {
    require(!read, "an integer out of range read");
    return;
  }
  require(read && value == expected, "an integer read as another");
}

// Every token of the data, separated as free-form items are.
void check_tokens(std::string_view data) {
  std::size_t start = 0;
  int tokens = 0;
  while (start < data.size() && tokens < 400) {
    std::size_t end = data.find_first_of(" ,\t\n", start);
    if (end == std::string_view::npos) end = data.size();
    if (end > start) {
      std::string_view token = data.substr(start, end - start);
      check_real_token(token, false);
      check_real_token(token, true);
      check_integer_token(token);
      ++tokens;
    }
    start = end + 1;
  }
}

std::vector<std::string> lines_of(std::string_view data) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= data.size() && lines.size() < 100) {
    std::size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    lines.emplace_back(data.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Fields and free-form values of each line.
void check_fields(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    double real = 0.0;
    int integer = 0;
    bool logical = false;
    read_real_field(line, real);
    read_integer_field(line, integer);
    read_free_real(line, real);
    read_free_integer(line, integer);
    read_logical_word(line, logical);
  }
}

// The words and tokens of each line until none is left; each call must
// move on, so that a caller's loop ends.
void check_words(const std::vector<std::string>& lines) {
  SystemEnv system;
  RunContext ctx(system);
  for (const std::string& original : lines) {
    for (int ncode = 0; ncode <= 3; ++ncode) {
      for (bool quotes : {false, true}) {
        std::string line = original;
        WordCursor cursor{line};
        WordValue number;
        for (int words = 0;; ++words) {
          require(words <= kInputLineLength, "the word reader does not move on");
          const int before = cursor.nextcol;
          UTL_NEXTWORD(ctx, {-1, ncode, quotes}, cursor, number);
          if (cursor.istart == kInputLineLength) break;
          require(cursor.nextcol > before, "the word reader went back");
        }
      }
    }
    std::string line = original;
    int nerr = 0;
    WordCursor cursor{line};
    for (int tokens = 0;; ++tokens) {
      require(tokens <= kInputLineLength, "the token reader does not move on");
      const int before = cursor.nextcol;
      UTL_NEXTTOKEN(ctx, {-1, 0, false, -1}, cursor, nerr);
      if (cursor.istart == kInputLineLength) break;
      require(cursor.nextcol > before, "the token reader went back");
    }
    // Squeezing only takes blanks and tabs out.
    std::string squeezed = original;
    UTL_SQUEEZE_EQUALS(squeezed);
    auto without_blanks = [](const std::string& text) {
      std::string out;
      for (char c : text)
        if (c != ' ' && c != '\t') out.push_back(c);
      return out;
    };
    require(without_blanks(squeezed) == without_blanks(original),
            "squeezing changed more than blanks");
  }
}

// Reads values from DATA with READER until a read fails; the count of
// values a read may take is bounded, so a reader that never ends is seen.
void drain(ValueReader& reader, bool integers) {
  reader.begin();
  for (int values = 0; values < 2000; ++values) {
    ReadOutcome outcome;
    if (integers) {
      long long value = 0;
      outcome = reader.next_integer(value);
    } else {
      double value = 0.0;
      outcome = reader.next_real(value);
    }
    if (outcome == ReadOutcome::kSlash) reader.begin();
    else if (outcome != ReadOutcome::kOk) return;
  }
}

void check_readers(std::string_view format_line, std::string_view data) {
  for (bool integers : {false, true}) {
    ListReader list(data, "data");
    drain(list, integers);
  }
  ReadFormat format;
  std::string error;
  if (!format.parse(format_line, error)) return;
  for (bool integers : {false, true}) {
    FormatReader reader(data, format, "data");
    drain(reader, integers);
  }
}

}  // namespace
}  // namespace kalvorin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kalvorin;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t newline = text.find('\n');
  std::string_view format_line = text.substr(0, newline);
  std::string_view rest = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
  fuzz::check_tokens(text);
  std::vector<std::string> lines = fuzz::lines_of(text);
  fuzz::check_fields(lines);
  fuzz::check_words(lines);
  fuzz::check_readers(format_line, rest);
  return 0;
}
