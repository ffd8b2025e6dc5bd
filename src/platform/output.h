// Lines to a unit, or to the console when the unit is not above 0.
#ifndef KALVORIN_PLATFORM_OUTPUT_H_
#define KALVORIN_PLATFORM_OUTPUT_H_

#include <string>
#include <string_view>

#include "platform/units.h"

namespace kalvorin {

// Writes `text` as one line to unit `iunit` of UNITS when it is above 0,
// otherwise to the console. Returns false when the write failed.
bool write_line(UnitTable& units, int iunit, std::string_view text);

// Lines for one unit gathered and written a block at a time, for the long
// tables (a write per line costs more than the line's numbers). Lines for
// the console (unit not above 0) go out one by one.
class BlockedLines {
 public:
  BlockedLines(UnitTable& units, int iunit) : units_(&units), iunit_(iunit) {}
  ~BlockedLines() { flush(); }
  BlockedLines(const BlockedLines&) = delete;
  BlockedLines& operator=(const BlockedLines&) = delete;

  // The text gathered so far, which ends with the current line: append to
  // it, never assign.
  std::string& line() { return text_; }
  // Ends the current line.
  void end_line();
  // Whole lines, each ending in a line end, written after what is gathered
  // (the current line must be empty).
  void append_lines(std::string_view lines);
  // Writes what is gathered; false once any write has failed.
  bool flush();

 private:
  UnitTable* units_;
  int iunit_;
  std::string text_;
  std::size_t line_start_ = 0;  // start of the current line in text_
  bool ok_ = true;
};

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_OUTPUT_H_
