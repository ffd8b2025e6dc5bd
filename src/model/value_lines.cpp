// The value of one value line, and of many on a team.
#include "model/value_lines.h"

#include <cstring>

#include "input/number_reader.h"
#include "model/line_scan.h"

namespace kalvorin {
namespace {

void read_range(std::span<const std::string_view> lines, std::span<ValueLineResult> results,
                IndexRange range) {
  std::string scratch;
  for (std::size_t k = range.first; k < range.last; ++k)
    results[k] = read_value_line(lines[k], scratch);
}

// The first word of LINE and the result of reading it.
ValueLineResult read_word(std::string_view line, std::size_t start, std::size_t end) {
  ValueLineResult result;
  result.end = static_cast<int>(end);
  if (!read_real_token(line.substr(start, end - start), result.value))
    result.outcome = ValueLineOutcome::kUnreadable;
  return result;
}

}  // namespace

ValueLineResult read_value_line(std::string_view line, std::string& scratch) {
  // A tab after the first word moves nothing the word depends on: only a
  // tab before its end needs the line expanded first.
  const std::size_t start = next_nonblank(line, 0);
  if (start < line.size() && line[start] != '\t') {
    const std::size_t end = next_blank_or_tab(line, start);
    if (end == line.size() || line[end] == ' ') return read_word(line, start, end);
  } else if (start == line.size()) {
    return {0.0, 0, ValueLineOutcome::kNotFound};
  }
  expand_tabs(line, scratch);
  line = scratch;
  std::size_t length = line.size();
  while (length > 0 && line[length - 1] == ' ') --length;
  line = line.substr(0, length);
  const std::size_t first = next_nonblank(line, 0);
  if (first == line.size()) return {0.0, 0, ValueLineOutcome::kNotFound};
  return read_word(line, first, next_blank(line, first));
}

void read_value_lines(std::span<const std::string_view> lines, std::span<ValueLineResult> results,
                      ThreadTeam* team) {
  const std::size_t count = lines.size();
  if (team == nullptr || team->size() < 2) {
    read_range(lines, results, {0, count});
    return;
  }
  team->run([&](unsigned member) {
    read_range(lines, results, member_range(count, member, team->size()));
  });
}

}  // namespace kalvorin
