// Line, word and token primitives, case conversion and the unit allocators.
#include "input/words.h"

#include <algorithm>

#include "base/line_reads.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "input/number_reader.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// Numbers are read from a field of this width; longer words do not convert.
constexpr std::size_t kNumberFieldWidth = 42;

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }
bool is_quote(char c) { return c == '\'' || c == '"'; }

// Sets column `col` to `c`, growing the line with blanks when it is shorter.
void set_column(std::string& line, int col, char c) {
  if (line.size() < static_cast<std::size_t>(col)) {
    if (c == ' ') return;
    line.resize(col, ' ');
  }
  line[col - 1] = c;
}

// Writes the conversion-error message for `word` and stops, or flags the
// error in the last column of the line when no message is wanted.
void conversion_error(RunContext& ctx, const WordRead& how, const std::string& word,
                      std::string& line, WordValue& value) {
  const int iout = how.iout;
  const int length = how.length;
  if (iout < 0) {
    value = WordValue{};
    set_column(line, length, 'E');
    return;
  }
  const std::string type = how.ncode == 2 ? "AN INTEGER" : "A DOUBLE PRECISION NUMBER";
  const std::string what = ": ERROR CONVERTING \"" + word + "\" TO " + type + " IN LINE:";
  std::string source;
  if (how.inunit < 1) {
    source = " KEYBOARD INPUT";
  } else if (iout == 0 || ctx.units.file_name(how.inunit).empty()) {
    source = " FILE UNIT " + edit_I(how.inunit, 4);
  } else {
    source = " FILE \"" + ctx.units.file_name(how.inunit) + "\"";
  }
  std::string shown = line.substr(0, std::min(line.size(), static_cast<std::size_t>(length)));
  write_line(ctx, iout, "");
  write_line(ctx, iout, source + what);
  write_line(ctx, iout, std::string(" ").append(trim_right_view(shown)));
  UTL_STOP(ctx);
}

}  // namespace

void UTL_NEXTLINE(RunContext& ctx, int inunit, int iout, std::string& line, int length) {
  while (true) {
    if (kalvorin::read_line(ctx, inunit, line, static_cast<std::size_t>(length)) !=
        ReadStatus::kOk) {
      line.clear();
      return;
    }
    if (is_blank(line)) continue;
    if (line[0] != '#') return;
    if (ctx.VERBOSE >= 4 && iout > 0) write_line(ctx, iout, trim_right(line));
  }
}

void UTL_NEXTWORD(RunContext& ctx, const WordRead& how, WordCursor& cursor, WordValue& value) {
  const int ncode = how.ncode;
  const int length = how.length;
  std::string& line = cursor.line;
  int& nextcol = cursor.nextcol;
  int& istart = cursor.istart;
  int& istop = cursor.istop;
  // The last column is reserved, so that every word ends before it.
  if (line.size() > static_cast<std::size_t>(length)) line.resize(length);
  set_column(line, length, ' ');
  istart = length;
  istop = length;
  const int used = static_cast<int>(line.size());

  if (nextcol >= 1 && nextcol <= length - 1) {
    int c = nextcol;
    const int last = std::min(length - 1, used);
    while (c <= last && is_separator(line[c - 1])) ++c;
    if (c > last) {
      nextcol = length;
    } else {
      const char first = line[c - 1];
      int end;  // column that ends the word (separator, closing quote or the last column)
      if (how.quotes && is_quote(first)) {
        istart = c + 1;
        std::size_t close = line.find(first, c);
        end = close == std::string::npos || static_cast<int>(close) + 1 > length - 1
                  ? length
                  : static_cast<int>(close) + 1;
      } else {
        istart = c;
        end = c + 1;
        while (end <= last && !is_separator(line[end - 1])) ++end;
        if (end > length - 1) end = length;
      }
      istop = end - 1;
      nextcol = istop + 2;
    }
  }

  if (ncode == 1) {
    for (int col = istart; col <= std::min(istop, used); ++col) {
      char& ch = line[col - 1];
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
  }
  if (ncode != 2 && ncode != 3) return;

  // Without a word the field holds the blank of the last column.
  std::string word = istop >= istart ? word_at(line, istart, istop) : std::string();
  bool ok = word.size() <= kNumberFieldWidth;
  if (ok && ncode == 2) {
    int number = 0;
    ok = read_integer_field(word, number);
    if (ok) value.ivalue = number;
  } else if (ok) {
    double number = 0.0;
    ok = read_real_field(word, number);
    if (ok) value.rvalue = number;
  }
  if (!ok) conversion_error(ctx, how, word, line, value);
}

void UTL_NEXTWORD(RunContext& ctx, const WordRead& how, WordCursor& cursor) {
  WordValue unused;
  UTL_NEXTWORD(ctx, how, cursor, unused);
}

std::string UTL_NEXTTOKEN(RunContext& ctx, const WordRead& how, WordCursor& cursor, int& nerr) {
  WordRead words = how;
  words.quotes = false;
  UTL_NEXTWORD(ctx, words, cursor);
  const std::string& line = cursor.line;
  const int start = cursor.istart;
  int stop = cursor.istop;  // last column of the last word taken into the token

  auto count_quotes = [](std::string_view text, int& apostrophes, int& double_quotes) {
    for (char c : text) {
      if (c == '\'') ++apostrophes;
      if (c == '"') ++double_quotes;
    }
  };
  int apostrophes = 0;
  int double_quotes = 0;
  count_quotes(word_at(line, start, stop), apostrophes, double_quotes);
  while (apostrophes % 2 != 0 || double_quotes % 2 != 0) {
    UTL_NEXTWORD(ctx, words, cursor);
    if (is_blank(cursor.word())) {
      if (how.iout >= 0) {
        write_line(ctx, how.iout, " *** ERROR: Unmatched quotes in line:");
        write_line(ctx, how.iout, std::string(" ").append(trim_right_view(line)));
      }
      ++nerr;
      break;
    }
    // The separators between the words belong to the token; they hold no quotes.
    // Only the new columns are counted, so that a long token costs no more
    // than its length.
    count_quotes(word_at(line, stop + 1, cursor.istop), apostrophes, double_quotes);
    stop = cursor.istop;
  }
  std::string word = word_at(line, start, stop);

  if (word.size() > 1 && is_quote(word.front()) && word.back() == word.front())
    word = word.substr(1, word.size() - 2);
  cursor.istart = start;
  return word;
}

void UTL_SQUEEZE_EQUALS(std::string& line) {
  if (line.find('=') == std::string::npos || trim_right_view(line).size() <= 1) return;
  auto is_blank_or_tab = [](char c) { return c == ' ' || c == '\t'; };

  std::string out;
  out.reserve(line.size());
  int apostrophes = 0;
  int double_quotes = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '\'') ++apostrophes;
    if (c == '"') ++double_quotes;
    if (c != '=') {
      out.push_back(c);
      ++i;
      continue;
    }
    // An "=" inside quotes ends the walk; the rest stays as it is.
    if (apostrophes % 2 != 0 || double_quotes % 2 != 0) break;
    while (!out.empty() && is_blank_or_tab(out.back())) out.pop_back();
    out.push_back('=');
    ++i;
    while (i < line.size() && is_blank_or_tab(line[i])) ++i;
    if (out.size() == 1) break;  // an "=" in column 1 ends the walk
  }
  out.append(line, i, std::string::npos);
  line = std::move(out);
}

void UTL_CASE(RunContext& ctx, std::string_view textin, std::string& textout, int direction,
              std::size_t textout_length) {
  std::string_view text = trim_right_view(textin);
  if (text.size() > textout_length) UTL_STOP(ctx, " STRING-LENGTH ERROR IN UTL_CASE");
  if (direction > 0) {
    textout = to_upper(text);
  } else if (direction < 0) {
    textout = to_lower(text);
  } else {
    textout = std::string(text);
  }
}

bool UTL_SAMENAME(std::string_view text1, std::string_view text2) {
  const std::size_t limit = kInputLineLength;
  return same_upper(text1.substr(0, std::min(text1.size(), limit)),
                    text2.substr(0, std::min(text2.size(), limit)));
}

std::string UTL_QUOTEIFBLANK(std::string_view textin) {
  std::string_view text = trim_right_view(textin);
  if (text.find(' ') == std::string_view::npos) return std::string(textin);
  return std::string("\"").append(text).append("\"");
}

void UTL_BLANKOUT(std::string& text, std::string_view part) {
  std::string_view target = trim_right_view(part);
  if (target.empty()) return;
  bool found = false;
  for (std::size_t at = text.find(target); at != std::string::npos;
       at = text.find(target, at + target.size())) {
    text.replace(at, target.size(), target.size(), ' ');
    found = true;
  }
  if (!found) return;
  std::size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
}

std::string UTL_CHARS2TEXT(int n, std::string_view chars, std::size_t text_length) {
  std::size_t count = n > 0 ? std::min(static_cast<std::size_t>(n), chars.size()) : 0;
  count = std::min(count, text_length);
  return trim_right(chars.substr(0, count));
}

int UTL_NEXTUNIT(RunContext& ctx) {
  int unit = UTL_FREEUNIT(ctx, 10, 1000);
  if (unit > 0) return unit;
  write_line(ctx, 0, " *** No more unit numbers to open files ***");
  UTL_STOP(ctx);
}

int UTL_FREEUNIT(const RunContext& ctx, int low, int high) {
  // Units outside the table cannot be inquired about; they count as in use.
  for (int unit = std::max(low, 0); unit <= std::min(high, kMaxUnit); ++unit)
    if (!ctx.units.is_open(unit)) return unit;
  return -1;
}

std::string word_at(const std::string& line, int istart, int istop) {
  if (istop < istart) return {};
  const int first = std::max(istart, 1);
  const int last = std::min(istop, static_cast<int>(line.size()));
  if (last < first) return {};
  return trim_right(std::string_view(line).substr(first - 1, last - first + 1));
}

}  // namespace kalvorin
