// Lines to a unit or to the console.
#include "platform/output.h"

namespace kalvorin {

bool write_line(UnitTable& units, int iunit, std::string_view text) {
  if (iunit > 0) return units.write_line(iunit, text);
  units.console().write_line(text);
  return true;
}

void BlockedLines::end_line() {
  if (iunit_ <= 0) {
    units_->console().write_line(text_);
    text_.clear();
    return;
  }
  // From here text_ up to line_start_ holds only ended lines, the part flush() may write.
  text_.push_back('\n');
  line_start_ = text_.size();
  constexpr std::size_t kBlock = 1 << 20;
  if (text_.size() >= kBlock) flush();
}

void BlockedLines::append_lines(std::string_view lines) {
  if (iunit_ > 0) {
    flush();
    // The write stands before && so that it still runs after an earlier failure, while ok_ stays
    // false.
    ok_ = units_->write_text(iunit_, lines) && ok_;
    return;
  }
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    units_->console().write_line(lines.substr(0, end));
    // A last piece without a line end is written too: "a\n\nb" gives "a", "" and "b".
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
}

bool BlockedLines::flush() {
  if (iunit_ > 0 && line_start_ > 0) {
    ok_ = units_->write_text(iunit_, std::string_view(text_).substr(0, line_start_)) && ok_;
    // Dropped even when the write failed; an unended line stays: "ab\ncd" with line_start_ 3
    // leaves "cd".
    text_.erase(0, line_start_);
    line_start_ = 0;
  }
  return ok_;
}

}  // namespace kalvorin
