// The value lines of the signal files, 3 values of 1X G24.16 to a line: a
// run's parameter values and its results, which for large models are many
// thousand values a run, so that large results are written and read on a
// team of threads, each giving the text or values of one thread.
#include "parallel/signal_values.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "base/thread_pool.h"
#include "base/thread_team.h"
#include "input/number_format.h"
#include "input/number_reader.h"
#include "parallel/signal_files.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

constexpr std::size_t kValuesPerLine = 3;
constexpr std::size_t kValueSlot = 25;  // 1X G24.16

// Reads COUNT values, 3 to a line, straight from the unit's lines: a result
// file of many thousand values is read once per run.
bool read_slot(std::string_view line, std::size_t k, double& value) {
  std::string_view slot;
  if (k * kValueSlot < line.size()) slot = line.substr(k * kValueSlot, kValueSlot);
  while (!slot.empty() && slot.front() == ' ') slot.remove_prefix(1);
  while (!slot.empty() && slot.back() == ' ') slot.remove_suffix(1);
  return read_real_token(slot, value, true);
}

// Members of a team for a large result (kLargeResultValues and more: below
// that, one thread reads or writes it faster than several).
constexpr unsigned kResultTeamSize = 4;
constexpr std::size_t kLineSlots = kValuesPerLine * kValueSlot;

// Lines of a large result taken at a time by a member of a team: members
// take the next block as they finish one, so that a member that a busy
// processor holds back does not hold up the rest.
constexpr std::size_t kBlockLines = 200;

// Calls WORK(first, last) for every block of LINES lines on the members of
// TEAM, each block once.
void share_blocks(ThreadTeam& team, std::size_t lines,
                  const std::function<void(std::size_t, std::size_t)>& work) {
  const std::size_t blocks = (lines + kBlockLines - 1) / kBlockLines;
  std::atomic<std::size_t> next{0};
  team.run([&](unsigned) {
    for (std::size_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
      work(b * kBlockLines, std::min(lines, (b + 1) * kBlockLines));
    }
  });
}

// Values FIRST to LAST - 1 of VALUES, 3 to a line, the last line ending
// with the last value; FIRST starts a line.
void append_value_lines(std::string& out, const std::vector<double>& values, std::size_t first,
                        std::size_t last) {
  for (std::size_t i = first; i < last; ++i) {
    out += ' ';
    append_G(out, values[i], 24, 16);
    if ((i + 1) % kValuesPerLine == 0 || i + 1 == values.size()) out += '\n';
  }
}

// The values of a large result formatted by a team, block by block, and
// joined in their order: the same text as one thread makes, sooner, since
// the runner's next run waits for it.
void append_values_by_team(std::string& out, const std::vector<double>& values, ThreadTeam& team) {
  const std::size_t lines = (values.size() + kValuesPerLine - 1) / kValuesPerLine;
  // A cache line each, so that appends to neighbouring blocks do not
  // contend for one; reserved here, since a member's first allocation would
  // cost it a heap of its own.
  struct alignas(64) Block {
    std::string text;
  };
  std::vector<Block> blocks((lines + kBlockLines - 1) / kBlockLines);
  for (Block& block : blocks) block.text.reserve(kBlockLines * (kLineSlots + 1));
  share_blocks(team, lines, [&](std::size_t first, std::size_t last) {
    append_value_lines(blocks[first / kBlockLines].text, values, first * kValuesPerLine,
                       std::min(values.size(), last * kValuesPerLine));
  });
  for (const Block& block : blocks) out += block.text;
}

}  // namespace

bool read_values(RunContext& ctx, int unit, int count, std::vector<double>& values) {
  values.assign(static_cast<std::size_t>(std::max(count, 0)), 0.0);
  std::string_view line;
  if (count <= 0) return ctx.units.read_line_view(unit, line, kSignalLineLength) == ReadStatus::kOk;
  int filled = 0;
  while (filled < count) {
    if (ctx.units.read_line_view(unit, line, kSignalLineLength) != ReadStatus::kOk) return false;
    for (std::size_t k = 0; k < kValuesPerLine && filled < count; ++k) {
      if (!read_slot(line, k, values[filled])) return false;
      ++filled;
    }
  }
  return true;
}

void append_values(std::string& out, const std::vector<double>& values) {
  if (values.empty()) {
    out += '\n';
    return;
  }
  append_value_lines(out, values, 0, values.size());
}

// The lines are gathered in one pass, each cut or padded to its three slots,
// so that members of a team can convert any of them.
bool gather_slots(int nvalues, const std::function<bool(std::string_view&)>& next_line,
                  std::string& slots) {
  const std::size_t lines = (static_cast<std::size_t>(nvalues) + kValuesPerLine - 1) / kValuesPerLine;
  slots.assign(lines * kLineSlots, ' ');
  std::string_view line;
  for (std::size_t i = 0; i < lines; ++i) {
    if (!next_line(line)) return false;
    line = line.substr(0, kLineSlots);
    std::copy(line.begin(), line.end(), slots.begin() + static_cast<std::ptrdiff_t>(i * kLineSlots));
  }
  return true;
}

bool gather_result_slots(RunContext& ctx, int unit, int nvalues, std::string& slots) {
  return gather_slots(
      nvalues,
      [&](std::string_view& line) {
        return ctx.units.read_line_view(unit, line, kSignalLineLength) == ReadStatus::kOk;
      },
      slots);
}

bool convert_result_slots(const std::string& slots, int nvalues, std::vector<double>& values,
                          ThreadTeam* team) {
  const std::size_t lines = slots.size() / kLineSlots;
  values.assign(static_cast<std::size_t>(nvalues), 0.0);
  std::atomic<bool> spoilt{false};
  auto convert = [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      const std::string_view line(slots.data() + i * kLineSlots, kLineSlots);
      for (std::size_t k = 0; k < kValuesPerLine; ++k) {
        const std::size_t n = i * kValuesPerLine + k;
        if (n >= values.size()) break;
        if (!read_slot(line, k, values[n])) spoilt = true;
      }
    }
  };
  if (team == nullptr) {
    convert(0, lines);
  } else {
    share_blocks(*team, lines, convert);
  }
  return !spoilt;
}

std::string format_result(int run, const std::vector<double>& values, ThreadTeam* team) {
  std::string out = edit_I(run, 10) + "\n";
  out.reserve(out.size() + values.size() * kValueSlot + values.size() / kValuesPerLine + 1);
  if (team != nullptr && values.size() >= static_cast<std::size_t>(kLargeResultValues)) {
    append_values_by_team(out, values, *team);
  } else {
    append_values(out, values);
  }
  return out;
}

bool read_result_values(RunContext& ctx, int unit, int nvalues, std::vector<double>& values,
                        ThreadTeam* team) {
  if (team != nullptr && nvalues >= kLargeResultValues) {
    // Most of the dispatcher's time per run: converted by the team at once,
    // so that the runner waits less for its next run. Same values, same verdict.
    std::string slots;
    return gather_result_slots(ctx, unit, nvalues, slots) &&
           convert_result_slots(slots, nvalues, values, team);
  }
  return read_values(ctx, unit, nvalues, values);
}

std::unique_ptr<ThreadTeam> result_team(int nvalues) {
  if (nvalues < kLargeResultValues) return nullptr;
  return std::make_unique<ThreadTeam>(std::min(hardware_threads(), kResultTeamSize));
}

}  // namespace kalvorin
