// Line supply and messages shared by the value readers, and the choice of
// reader for a format text.
#include "input/value_reader.h"

#include <limits>

#include "base/line_reads.h"
#include "base/text_util.h"
#include "input/format_reader.h"
#include "input/list_reader.h"
#include "platform/units.h"

namespace kalvorin {

// Value lines are never cut: a cut line would lose values without a word.
static constexpr std::size_t kWholeLine = std::numeric_limits<std::size_t>::max() / 2;

// Starts from the unit's current line number, so a failure on the first read already names the
// right place. UNIT must not be negative, since a negative unit_ marks a reader of text.
ValueReader::ValueReader(RunContext& ctx, int unit)
    : ctx_(&ctx), unit_(unit), name_(ctx.units.file_name(unit)), max_line_length_(kWholeLine) {
  line_number_ = ctx.units.line_number(unit);
}

// Copies the lines, so TEXT need not outlive the reader. A closing newline adds no empty line, but
// empty lines between others are kept: "a\r\n\nb\n" gives "a", "" and "b".
ValueReader::ValueReader(std::string_view text, std::string name)
    : name_(std::move(name)), max_line_length_(kWholeLine) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    text_lines_.emplace_back(line);
    start = end + 1;
  }
}

ReadOutcome ValueReader::read_line() {
  if (unit_ < 0) {
    if (next_text_line_ == text_lines_.size()) {
      return fail(ReadOutcome::kEnd, "End of text \"" + name_ + "\" reached after line " +
                                         std::to_string(line_number_));
    }
    line_ = text_lines_[next_text_line_++];
    ++line_number_;
  } else {
    // Asks for one character beyond the limit so that an overlong line can be told from one that
    // just fits: with a limit of 80, a result of 81 characters is refused below. kWholeLine is
    // half the largest size, which keeps this sum from wrapping.
    const ReadStatus status = kalvorin::read_line(*ctx_, unit_, line_, max_line_length_ + 1);
    line_number_ = ctx_->units.line_number(unit_);
    if (status != ReadStatus::kOk) return failed_read(status);
  }
  if (line_.size() > max_line_length_) {
    return fail(ReadOutcome::kError, "A line longer than " + std::to_string(max_line_length_) +
                                         " characters in the values" + place());
  }
  return ReadOutcome::kOk;
}

ReadOutcome ValueReader::failed_read(ReadStatus status) {
  if (status == ReadStatus::kEnd) {
    return fail(ReadOutcome::kEnd,
                "End of file \"" + name_ + "\" reached after line " + std::to_string(line_number_));
  }
  // The count stands at the last line read, so the line that failed is the next one.
  return fail(ReadOutcome::kError, "Cannot read line " + std::to_string(line_number_ + 1) +
                                       " of file \"" + name_ + "\"");
}

// Stores WHAT as given and does not add the place; callers append place() themselves. The problem
// text drops that ending only if it matches exactly, so line_number_ must not change between
// building WHAT and this call. End-of-file messages lack the ending and stay whole in both.
ReadOutcome ValueReader::fail(ReadOutcome outcome, const std::string& what) {
  message_ = what;
  const std::string at = place();
  problem_ = what.ends_with(at) ? what.substr(0, what.size() - at.size()) : what;
  return outcome;
}

std::string ValueReader::place() const {
  return " on line " + std::to_string(line_number_) + " of " + (unit_ < 0 ? "text" : "file") +
         " \"" + name_ + "\"";
}

std::unique_ptr<ValueReader> make_value_reader(RunContext& ctx, int unit, std::string_view format,
                                               std::string& error) {
  // Tested before parsing, so the free-form text never reaches the format parser.
  if (same_upper(trim(format), kFreeFormat)) return std::make_unique<ListReader>(ctx, unit);
  ReadFormat parsed;
  if (!parsed.parse(format, error)) return nullptr;
  return std::make_unique<FormatReader>(ctx, unit, std::move(parsed));
}

ReadOutcome read_reals(ValueReader& reader, std::span<double> values, std::size_t& count) {
  reader.begin();
  count = 0;
  for (double& value : values) {
    ReadOutcome outcome = reader.next_real(value);
    // For five values and a line "1 2 /", count ends at 2 and the last three keep their old
    // contents. After an end or error, count tells how many were read before it.
    if (outcome == ReadOutcome::kSlash) return ReadOutcome::kOk;
    if (outcome != ReadOutcome::kOk) return outcome;
    ++count;
  }
  return ReadOutcome::kOk;
}

}  // namespace kalvorin
