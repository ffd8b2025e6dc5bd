// Reading the numbers of a matrix or array from a unit: free-form values
// (separated by blanks, commas, tabs or line ends) or fixed fields given by
// a format such as (10F10.0). Any failure stops the run with a message that
// names the file and the line.
//
// Fixed-field formats: repeat counts, nested groups, Iw, Fw.d, Ew.d[Ee],
// Dw.d, Gw.d[Ee], ESw.d, ENw.d, nX and "/"; a real field without a decimal
// point has d implied decimals; a blank field reads as 0. When the format
// is exhausted, reading goes on with the next line from the last top-level
// group (or the whole format when it has none).
// Free form also takes r*value for r copies of value.
#ifndef KALVORIN_MATRIX_VALUE_READER_H_
#define KALVORIN_MATRIX_VALUE_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalvorin {

// Writes to IOUT (the console when IOUT < 1) an empty line, " ERROR: " and
// PROBLEM, and the line and file of UNIT it concerns; then stops the run.
[[noreturn]] void stop_reading(int iout, int unit, std::string_view problem);

// Reads the next line of UNIT directly (no skipping); stops at the end of
// the file with a message saying what was being read.
void read_required_line(int unit, int iout, std::string& line, std::string_view what);

class ValueReader {
 public:
  // FORMAT "(FREE)" selects free form. WHAT names the data in messages.
  ValueReader(int unit, int iout, std::string_view format, std::string what);

  // Reads from LINE alone from now on (UNIT then only names the source);
  // running out of values on it is an error.
  void use_single_line(std::string line);

  // Starts a read operation: the next value comes from a new line.
  void start_record();

  double real();
  std::int64_t integer();

 private:
  enum class Kind { kInteger, kReal, kSkip, kNewLine, kGroupStart, kGroupEnd };
  struct Item {
    Kind kind;
    int repeat = 1;  // copies of the item (of the group for kGroupStart)
    int width = 0;   // field width, or columns skipped for kSkip
    int decimals = 0;
    int match = 0;  // index of the matching group end or start
  };
  struct Field {
    std::string text;
    Kind kind;
    int decimals;
  };

  void parse_format(std::string_view format);
  void next_line();
  // Next free-form word (repeat counts expanded).
  std::string next_word();
  Field next_field();
  [[noreturn]] void fail(std::string_view problem) const;

  int unit_;
  int iout_;
  std::string what_;
  bool free_ = true;
  bool single_line_ = false;
  bool have_line_ = false;
  std::string line_;
  std::size_t column_ = 0;  // 0-based position in line_
  // Free form: the pending repeated word.
  std::string repeated_word_;
  long repeats_left_ = 0;
  // Fixed form.
  std::string format_text_;
  std::vector<Item> items_;
  std::size_t revert_ = 0;                           // item index reading reverts to
  std::size_t item_ = 0;                             // next item
  std::vector<std::pair<std::size_t, int>> groups_;  // open groups: start item, repeats left
  int item_repeats_left_ = 0;
};

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_VALUE_READER_H_
