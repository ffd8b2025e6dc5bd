// Free-form (list-directed) reading: values separated by blanks, tabs,
// commas or line ends, running over as many lines as needed; r*value stands
// for r copies of the value; a slash ends the read operation. Empty lines
// are passed over. A null value (two commas with only blanks between, or a
// comma that opens the read) is an error: the value it would leave unset is
// reported, not taken as 0.
//
// Texts (names) read the same way: a text is a word ended by a blank, tab,
// comma, slash or line end, or is enclosed in apostrophes or double quotes
// (a doubled quote inside stands for one), which lets it hold separators.
#ifndef KALVORIN_INPUT_LIST_READER_H_
#define KALVORIN_INPUT_LIST_READER_H_

#include <string>
#include <string_view>

#include "input/value_reader.h"

namespace kalvorin {

class ListReader : public ValueReader {
 public:
  // Reads the lines of `unit` from its current position on.
  ListReader(RunContext& ctx, int unit);
  // Reads the lines of `text`; `name` names it in messages.
  explicit ListReader(std::string_view text, std::string name = "text");

  void begin() override;
  ReadOutcome next_real(double& value) override;
  ReadOutcome next_integer(long long& value) override;
  // The next value of the read operation as text, without its quotes.
  ReadOutcome next_text(std::string& value);

 private:
  // Finds the next value item; sets item_ (the value text) or returns the
  // reason there is none. AS_TEXT: the item is a text, which may be quoted.
  ReadOutcome next_item(bool as_text = false);
  // Takes the quoted text that opens at position_; sets item_.
  ReadOutcome quoted_item();

  bool started_ = false;       // a line of this read operation is in line()
  bool slashed_ = false;       // a slash ended this read operation
  bool comma_pending_ = true;  // a comma now would make a null value
  std::size_t position_ = 0;   // next column of line() to look at (0-based)
  long repeats_left_ = 0;      // further copies of item_ to hand out
  std::string item_;
};

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_LIST_READER_H_
