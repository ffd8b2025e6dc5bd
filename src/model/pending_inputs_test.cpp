// Stand-ins, for the unit tests only, of input primitives that other
// branches are building now. They are weak: the real definitions replace
// them as soon as they are linked in. Each does just what the model tests
// need of it.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/stop.h"
#include "input/block_reader.h"
#include "input/number_format.h"
#include "input/number_writer.h"
#include "input/text_util.h"
#include "input/words.h"
#include "platform/units.h"

namespace kalvorin {

[[gnu::weak]] int UTL_NEXTUNIT() {
  for (int unit = 10; unit <= 1000; ++unit)
    if (!unit_is_open(unit)) return unit;
  UTL_STOP(" *** No more unit numbers to open files ***");
}

[[gnu::weak]] std::string UTL_QUOTEIFBLANK(std::string_view textin) {
  std::string text = trim_right(textin);
  return text.find(' ') == std::string::npos ? std::string(textin) : "\"" + text + "\"";
}

[[gnu::weak]] void UTL_BLANKOUT(std::string& text, std::string_view part) {
  bool found = false;
  for (char& c : text)
    if (c == part[0]) c = ' ', found = true;
  if (!found) return;
  std::size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
}

[[gnu::weak]] std::string word_at(const std::string& line, int istart, int istop) {
  if (istop < istart || istart < 1 || istart > static_cast<int>(line.size())) return {};
  return line.substr(istart - 1, istop - istart + 1);
}

// Words separated by blanks, commas and tabs; NCODE 2 reads an integer.
[[gnu::weak]] void UTL_NEXTWORD(int iout, int ncode, bool quotes, int& nextcol, std::string& line,
                                int& istart, int& istop, int& ivalue, double& rvalue, int inunit,
                                int length) {
  auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
  int n = static_cast<int>(line.size());
  int c = nextcol;
  while (c <= n && separator(line[c - 1])) ++c;
  istart = istop = length;
  if (c <= n) {
    istart = c;
    while (c <= n && !separator(line[c - 1])) ++c;
    istop = c - 1;
  }
  nextcol = istop + 2;
  if (ncode == 2) {
    ivalue = 0;
    std::string word = istart <= n ? line.substr(istart - 1, istop - istart + 1) : "";
    if (!word.empty() && std::sscanf(word.c_str(), "%d", &ivalue) != 1) UTL_STOP();
  }
}

[[gnu::weak]] void UTL_READBLOCK(int, std::string_view, const std::vector<std::string>&, int, int,
                                 std::string_view, bool, KeyItemListPtr&, KeyItemList*&, int&) {
  UTL_STOP("block reader not linked");
}

// Fixed notation with as many decimals as fit, or the full-width
// exponent form from 13 characters on: what the template tests need.
[[gnu::weak]] void UTL_WRTSIG(int& ifail, double val, std::string& word, int nw, int precpr,
                              double& tval, int nopoint, int word_length) {
  int w = nw > 15 ? 15 : nw;
  char buffer[64];
  ifail = 3;
  if (w >= (val < 0 ? 14 : 13)) {
    std::snprintf(buffer, sizeof buffer, "%.7E", val);
    word = buffer;
    ifail = 0;
  } else {
    for (int n = w - 2; n >= 0; --n) {
      std::snprintf(buffer, sizeof buffer, "%.*f", n, val);
      std::string text = buffer;
      if (n == 0) text += ".";
      if (text.rfind("0.", 0) == 0 && static_cast<int>(text.size()) > w) text.erase(0, 1);
      if (static_cast<int>(text.size()) <= w) {
        word = text;
        ifail = 0;
        break;
      }
    }
  }
  if (ifail == 0) tval = std::stod(word);
}

[[gnu::weak]] std::string edit_G(double value, int w, int d, int) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*G", w, d, value);
  return buffer;
}

}  // namespace kalvorin
