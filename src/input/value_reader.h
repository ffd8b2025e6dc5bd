// Reading values from the lines of a unit, one read operation at a time, in
// free form (list-directed) or with a fixed-field format. The matrix-file
// and derivatives-file readers take their values through this interface.
//
// A read operation starts on the line after the last one read (the rest of
// that line is passed over) and takes as many lines as its values need.
// Every failure comes with a message naming the file and the line.
#ifndef KALVORIN_INPUT_VALUE_READER_H_
#define KALVORIN_INPUT_VALUE_READER_H_

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"
#include "platform/units.h"

namespace kalvorin {

enum class ReadOutcome {
  kOk,
  kEnd,    // the file ended before the value
  kSlash,  // a slash ended the free-form read; no value was given
  kError,  // a value, a line or the format did not read
};

class ValueReader {
 public:
  virtual ~ValueReader() = default;
  ValueReader(const ValueReader&) = delete;
  ValueReader& operator=(const ValueReader&) = delete;

  // Starts a new read operation: the next value comes from the next line.
  virtual void begin() = 0;

  // The next value of the current read operation.
  virtual ReadOutcome next_real(double& value) = 0;
  virtual ReadOutcome next_integer(long long& value) = 0;

  // Why the last value did not read: names the file (or text) and line.
  const std::string& message() const { return message_; }
  // The same without the closing " on line n of file ..." (where the
  // message has one), for callers that name the place in their own words.
  const std::string& problem() const { return problem_; }

  // Number of the line the last value came from (0 before any).
  long line_number() const { return line_number_; }

  // Refuses lines longer than LENGTH characters (an error naming the line)
  // instead of taking them whole: for files whose lines have that limit, a
  // cut would lose values without a word.
  void limit_line_length(std::size_t length) { max_line_length_ = length; }

 protected:
  // Lines come from `unit` of the context's units, from its current position on.
  ValueReader(RunContext& ctx, int unit);
  // Lines come from `text` (split at newlines); `name` stands for the file
  // name in messages.
  ValueReader(std::string_view text, std::string name);

  // Reads the next line into line(); kEnd or kError (with the message set)
  // when there is none.
  ReadOutcome read_line();
  const std::string& line() const { return line_; }

  // Sets the message to `what` followed by the place, and returns `outcome`.
  ReadOutcome fail(ReadOutcome outcome, const std::string& what);
  // " on line {n} of file \"{name}\"".
  std::string place() const;

 private:
  // The outcome of a line read of the unit that ended in STATUS (the end of
  // the file or a read error), with its message set.
  ReadOutcome failed_read(ReadStatus status);

  RunContext* ctx_ = nullptr;  // absent for lines from a text
  int unit_ = -1;
  std::vector<std::string> text_lines_;
  std::size_t next_text_line_ = 0;
  std::string name_;
  std::string line_;
  std::size_t max_line_length_;
  long line_number_ = 0;
  std::string message_;
  std::string problem_;
};

// Format text that selects free-form reading (compared without case and
// surrounding blanks).
inline constexpr std::string_view kFreeFormat = "(FREE)";

// A reader of `unit` for a format text: free form for "(FREE)", otherwise
// the fixed-field format. Null, with `error` set, when the format does not
// parse.
std::unique_ptr<ValueReader> make_value_reader(RunContext& ctx, int unit, std::string_view format,
                                               std::string& error);

// One read operation of values.size() reals. `count` is the number of values
// given; it is smaller than values.size() only when a slash ended the read
// (the outcome is then kOk and the other values are left as they were).
ReadOutcome read_reals(ValueReader& reader, std::span<double> values, std::size_t& count);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_VALUE_READER_H_
