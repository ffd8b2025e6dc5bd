// The value of one value line, and of many on a team.
#include "model/value_lines.h"

#include "base/text_util.h"
#include "input/number_reader.h"
#include "model/line_scan.h"

namespace kalvorin {
namespace {

// Reads the lines of RANGE up to its first failure, keeping each value
// replaced in PREVIOUS when given.
ValueLinesRead read_range(std::span<const std::string_view> lines, const int* observations,
                          double* values, double* previous, IndexRange range) {
  std::string scratch;
  for (std::size_t k = range.first; k < range.last; ++k) {
    const ValueLineResult result = read_value_line(lines[k], scratch);
    if (result.outcome != ValueLineOutcome::kRead) return {k, result.outcome};
    double& value = values[observations[k]];
    if (previous) previous[k] = value;
    value = result.value;
  }
  return {range.last, ValueLineOutcome::kRead};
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
  line = trim_right_view(scratch);
  const std::size_t first = next_nonblank(line, 0);
  if (first == line.size()) return {0.0, 0, ValueLineOutcome::kNotFound};
  return read_word(line, first, next_blank(line, first));
}

ValueLinesRead read_value_lines(std::span<const std::string_view> lines, const int* observations,
                                double* values, std::vector<double>& previous, ThreadTeam* team) {
  const std::size_t count = lines.size();
  if (team == nullptr || team->size() < 2) {
    return read_range(lines, observations, values, nullptr, {0, count});
  }
  if (previous.size() < count) previous.resize(count);
  const unsigned members = team->size();
  std::vector<ValueLinesRead> shares(members);
  team->run([&](unsigned member) {
    shares[member] = read_range(lines, observations, values, previous.data(),
                                member_range(count, member, members));
  });
  // The first failure is in the first share that has one; the shares after
  // it stored what one thread would not have reached.
  unsigned failed = 0;
  while (failed < members && shares[failed].outcome == ValueLineOutcome::kRead) ++failed;
  if (failed == members) return {count};
  for (unsigned m = failed + 1; m < members; ++m) {
    const IndexRange range = member_range(count, m, members);
    for (std::size_t k = range.first; k < shares[m].first_failure; ++k)
      values[observations[k]] = previous[k];
  }
  return shares[failed];
}

}  // namespace kalvorin
