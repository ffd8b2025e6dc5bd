// Fixed-field reading formats, such as (10F10.0), (3E20.12), (2X,F10.0,I5)
// or (1X,10E12.4), and the reader that takes values from the columns of a
// unit's lines with them.
//
// Edits: Fw.d, Ew.d[Ee], Dw.d, Gw.d[Ee], ESw.d[Ee], ENw.d[Ee] (all read a
// real the same way), Iw[.m], nX, Tn, TLn, TRn, kP, / and ":"; repeat
// counts; nested groups. When the format is used up and values remain, the
// next line is read and the format starts again at its last top-level group
// (or at its beginning when it has none), as a Fortran read does.
//
// A field that holds no decimal point takes d implied decimals; a scale
// factor kP divides a value without exponent by 10^k. Blanks in a field are
// ignored and a field of blanks reads as 0. A field that lies wholly past
// the end of the line is an error (the value is missing, not 0).
#ifndef KALVORIN_INPUT_FORMAT_READER_H_
#define KALVORIN_INPUT_FORMAT_READER_H_

#include <string>
#include <string_view>
#include <vector>

#include "input/value_reader.h"

namespace kalvorin {

// One edit of a format, repeat counts expanded.
struct FormatItem {
  enum class Kind { kReal, kInteger, kSkip, kTab, kTabLeft, kTabRight, kNextLine, kScale };
  Kind kind = Kind::kReal;
  int width = 0;     // field width; columns for X, T, TL and TR; k for kP
  int decimals = 0;  // d of a real edit
  std::string name;  // the edit as written, for messages (F10.0)
};

class ReadFormat {
 public:
  // Parses `text` (with its parentheses). False, with `error` naming the
  // format and the place, when it is not a reading format of the kinds above
  // or has no edit for a value.
  bool parse(std::string_view text, std::string& error);

  const std::vector<FormatItem>& items() const { return items_; }
  // Index of the item the format starts again at on the next line.
  std::size_t restart() const { return restart_; }
  // False when the items from the restart on hold no edit for a value, as in
  // (I4,2(X)): a read that uses the format up cannot go on.
  bool restart_has_value() const { return restart_has_value_; }
  const std::string& text() const { return text_; }

 private:
  std::vector<FormatItem> items_;
  std::size_t restart_ = 0;
  bool restart_has_value_ = false;
  std::string text_;
};

class FormatReader : public ValueReader {
 public:
  // Reads the lines of `unit` from its current position on.
  FormatReader(RunContext& ctx, int unit, ReadFormat format);
  // Reads the lines of `text`; `name` names it in messages.
  FormatReader(std::string_view text, ReadFormat format, std::string name = "text");

  void begin() override;
  ReadOutcome next_real(double& value) override;
  ReadOutcome next_integer(long long& value) override;

 private:
  // Moves through the format to the next value edit and its field; an edit
  // of another kind than `wanted` is an error.
  ReadOutcome next_field(FormatItem::Kind wanted, const FormatItem*& edit, std::string_view& field);
  std::string field_place() const;

  ReadFormat format_;
  bool started_ = false;
  std::size_t index_ = 0;   // next item of the format
  std::size_t column_ = 0;  // next column of the line (0-based)
  std::size_t field_start_ = 0;
  int scale_ = 0;
};

// A real field read by an edit with `decimals` decimals and scale factor
// `scale`: implied decimals when the field has no point.
bool read_formatted_real(std::string_view field, int decimals, int scale, double& value);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_FORMAT_READER_H_
