// The error text, the stop that unwinds to main, and the wrapped error print.
#include "base/stop.h"

#include <algorithm>

#include "base/run_settings.h"
#include "base/text_util.h"

namespace kalvorin {

void set_error_text(RunContext& ctx, std::string_view text) {
  ctx.ERROR_TEXT.assign(text.substr(0, std::min(text.size(), kErrorTextLength)));
}

void UTL_STOP(RunContext& ctx, std::string_view msg, std::optional<int> iunit) {
  if (!is_blank(ctx.ERROR_TEXT)) UTL_PRINT_ERROR_TEXT(ctx, iunit);
  if (!is_blank(msg)) {
    int target = iunit.value_or(0);
    write_line(ctx, target, "");
    write_line(ctx, target, msg);
  }
  flush_main_output(ctx);
  throw StopRequest{};
}

void UTL_PRINT_ERROR_TEXT(RunContext& ctx, std::optional<int> iunit, std::string_view errflag,
                          std::string_view blankbefore, std::string_view blankafter) {
  if (is_blank(ctx.ERROR_TEXT)) return;
  int target = iunit.has_value() && *iunit >= 1 ? *iunit : 0;
  constexpr std::size_t kWidth = 78;

  std::string text = trim_right(ctx.ERROR_TEXT);
  if (text[0] != ' ') text.insert(0, " ");
  if (same_upper(blankbefore, "YES")) write_line(ctx, target, "");
  if (same_upper(errflag, "YES")) text = " Error: " + text;

  // Continuation lines are indented one past the first non-blank column of
  // the first 20; a text blank there keeps the smallest indent that fits.
  std::size_t first = text.find_first_not_of(' ');
  std::size_t indent = (first == std::string::npos || first >= 20) ? 1 : first + 2;
  const std::size_t length = text.size();

  bool ok = true;
  std::size_t pos = 0;
  std::size_t allotment = kWidth;
  std::string prefix;
  while (pos < length && ok) {
    std::size_t end = pos + allotment;
    if (end >= length) {
      end = length;
    } else {
      // Break after the last blank of the allotment that follows a word, so
      // that no word is split; the indent blanks are no break point.
      std::size_t word = text.find_first_not_of(' ', pos);
      std::size_t blank = text.rfind(' ', end - 1);
      if (word < end && blank != std::string::npos && blank > word) end = blank + 1;
    }
    ok = write_line(ctx, target, prefix + trim_right(text.substr(pos, end - pos)));
    pos = end;
    prefix.assign(indent, ' ');
    allotment = kWidth - indent;
  }
  if (!ok) {
    // The error text cannot be printed where asked; give it to the console
    // before the stop, which must not try the same unit again.
    if (target > 0) UTL_PRINT_ERROR_TEXT(ctx, 0, errflag, blankbefore, blankafter);
    ctx.ERROR_TEXT.clear();
    throw StopRequest{};
  }
  if (same_upper(blankafter, "YES")) write_line(ctx, target, "");
}

void UTL_PROGRAMMER_ERROR(RunContext& ctx, std::string_view name) {
  ctx.console.write_line("");
  ctx.console.write_line(" *** PROGRAMMING ERROR CALLING SUBROUTINE " + std::string(name) +
                         " ***");
  UTL_STOP(ctx);
}

}  // namespace kalvorin
