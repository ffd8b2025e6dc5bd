// The layouts of the signal files, written and read from one description,
// and the pauses, deletions and write-then-rename step of both sides.
#include "parallel/signal_files.h"

#include <algorithm>
#include <cmath>

#include "base/run_settings.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "input/number_reader.h"
#include "input/words.h"
#include "parallel/signal_values.h"
#include "platform/console.h"
#include "platform/dir_watcher.h"
#include "platform/env.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

bool read_line(RunContext& ctx, int unit, std::string& line) {
  return ctx.units.read_line(unit, line, kSignalLineLength) == ReadStatus::kOk;
}

bool read_integer_line(RunContext& ctx, int unit, int& value) {
  std::string line;
  if (!read_line(ctx, unit, line)) return false;
  line.resize(10, ' ');
  return read_integer_field(line, value);
}

// Slots of "1X Aw": the text after the leading blank, without trailing blanks.
std::vector<std::string> names_of(const std::vector<std::string>& slots) {
  std::vector<std::string> names;
  names.reserve(slots.size());
  // The first character is the separating blank. The slots come from read_block, which cuts them
  // to a fixed width, so that character exists.
  for (const std::string& slot : slots) names.push_back(trim_right(slot.substr(1)));
  return names;
}

// WIDTH does not include the leading blank: a parameter name of width 12 makes a slot of 13, and
// 13 is the width read_description_blocks must ask for.
std::vector<std::string> padded_slots(const std::vector<std::string>& texts, std::size_t width,
                                      bool leading_blank) {
  std::vector<std::string> slots;
  slots.reserve(texts.size());
  for (const std::string& text : texts) {
    slots.push_back((leading_blank ? " " : "") + fit(text, width));
  }
  return slots;
}

}  // namespace

// The position in this list is the INDEX of read_head_item and the line of the head, so
// format_description must write the items in the same order. Index 8, for example, is NPT on the
// ninth line.
const char* const kHeadItemNames[kHeadItems] = {
    "RUNNERLABEL", "RENAMECMD", "WAIT",        "RUNNERVERBOSE", "NINSTCHARS",
    "NINSTLINES",  "NMODIN",    "NMODOUT",     "NPT",           "NOPOINT",
    "DOUBLEFLAG",  "NCATEGORIES", "NEXTRACT", "NLINEADV"};

std::string signal_path(std::string_view directory, std::string_view name) {
  // No separator is added, so a directory has to end with its own: "run1/" and "vrunner.rdy" give
  // "run1/vrunner.rdy". A blank directory leaves the bare name.
  return trim_right(directory) + std::string(name);
}

ModelInterfaceCounts counts_of(const ModelInterfaceTable& mio, const ModelRunSetup& setup) {
  ModelInterfaceCounts c;
  c.NINSTCHARS = static_cast<int>(mio.instructions.text.size());
  c.NINSTLINES = static_cast<int>(mio.instructions.line_start.size());
  c.NMODIN = mio.NMODIN();
  c.NMODOUT = mio.NMODOUT();
  c.NPT = static_cast<int>(setup.parameter_names.size());
  c.NOPOINT = setup.nopoint;
  c.DOUBLEFLAG = setup.double_protocol;
  c.NCATEGORIES = static_cast<int>(setup.read_category.size());
  c.NEXTRACT = static_cast<int>(setup.observation_names.size());
  c.NLINEADV = mio.instructions.line_advance_count;
  return c;
}

// Writes slots that already have their full width; nothing is put between them, so read_block can
// find them by column alone. PER_LINE must be positive.
void append_block(std::string& out, const std::vector<std::string>& items, int per_line) {
  if (items.empty()) {
    out += '\n';
    return;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += items[i];
    if ((i + 1) % static_cast<std::size_t>(per_line) == 0 || i + 1 == items.size()) out += '\n';
  }
}

bool read_block(RunContext& ctx, int unit, int count, int per_line, int width,
                std::vector<std::string>& slots) {
  slots.clear();
  std::string line;
  if (count <= 0) return read_line(ctx, unit, line);
  while (static_cast<int>(slots.size()) < count) {
    if (!read_line(ctx, unit, line)) return false;
    line.resize(static_cast<std::size_t>(per_line * width), ' ');
    for (int k = 0; k < per_line && static_cast<int>(slots.size()) < count; ++k) {
      slots.push_back(line.substr(static_cast<std::size_t>(k * width),
                                  static_cast<std::size_t>(width)));
    }
  }
  return true;
}

std::string format_description(const DescriptionHead& head, const ModelInterfaceTable& mio,
                               const ModelRunSetup& setup) {
  const ModelInterfaceCounts& c = head.counts;
  std::string out = trim_right(head.RUNNERLABEL) + "\n" + fit(head.RENAMECMD, 6) + "\n" +
                    edit_G(head.WAIT, 12, 5) + "\n" + edit_I(head.RUNNERVERBOSE, 10) + "\n";
  for (int count : {c.NINSTCHARS, c.NINSTLINES, c.NMODIN, c.NMODOUT, c.NPT, c.NOPOINT,
                    c.DOUBLEFLAG, c.NCATEGORIES, c.NEXTRACT, c.NLINEADV}) {
    out += edit_I(count, 10) + "\n";
  }
  append_block(out, padded_slots(mio.MODINFILE, kSignalLineLength, false), 1);
  append_block(out, padded_slots(mio.TEMPLATEFILE, kSignalLineLength, false), 1);
  append_block(out, padded_slots(setup.parameter_names, 12, true), 6);
  std::vector<std::string> widths;
  for (int w : setup.widths) widths.push_back(" " + edit_I(w, 4) + std::string(8, ' '));
  append_block(out, widths, 6);
  append_block(out, padded_slots(mio.CATEGORY, 6, true), 10);
  append_block(out, padded_slots(setup.observation_names, 20, true), 3);
  append_block(out, padded_slots(mio.MODOUTFILE, kSignalLineLength, false), 1);
  append_block(out, padded_slots(mio.INSTRUCTIONFILE, kSignalLineLength, false), 1);
  std::vector<std::string> delimiters;
  for (char m : mio.marker_delimiter) delimiters.push_back(std::string(" ") + m);
  append_block(out, delimiters, 40);
  std::vector<std::string> flags;
  for (bool flag : setup.read_category) flags.push_back(flag ? " T" : " F");
  append_block(out, flags, 10);
  std::vector<std::string> characters;
  for (char ch : mio.instructions.text) characters.emplace_back(1, ch);
  append_block(out, characters, 80);
  std::vector<std::string> starts;
  for (int start : mio.instructions.line_start) starts.push_back(edit_I(start, 10));
  append_block(out, starts, 8);
  return out;
}

bool read_head_item(RunContext& ctx, int unit, int index, DescriptionHead& head) {
  std::string line;
  if (!read_line(ctx, unit, line)) return false;
  ModelInterfaceCounts& c = head.counts;
  int* const counts[] = {&c.NINSTCHARS, &c.NINSTLINES, &c.NMODIN,     &c.NMODOUT,
                         &c.NPT,        &c.NOPOINT,    &c.DOUBLEFLAG, &c.NCATEGORIES,
                         &c.NEXTRACT,   &c.NLINEADV};
  switch (index) {
    case 0:
      head.RUNNERLABEL = trim_right(line.substr(0, kRunnerNameLength));
      return true;
    case 1:
      head.RENAMECMD = fit(line, 6);
      return true;
    case 2:
      line.resize(20, ' ');
      return read_real_field(line, head.WAIT);
    case 3:
      line.resize(10, ' ');
      return read_integer_field(line, head.RUNNERVERBOSE);
    default:
      if (index < 4 || index >= kHeadItems) return false;
      line.resize(10, ' ');
      return read_integer_field(line, *counts[index - 4]) && *counts[index - 4] >= 0;
  }
}

bool read_description_blocks(RunContext& ctx, int unit, const ModelInterfaceCounts& c,
                             ModelInterfaceTable& mio, ModelRunSetup& setup, std::string& failed) {
  InstructionSet& instructions = mio.instructions;
  std::vector<std::string> slots;
  auto block = [&](const char* name, int count, int per_line, int width) {
    failed = name;
    return read_block(ctx, unit, count, per_line, width, slots);
  };
  const int file_slot = static_cast<int>(kSignalLineLength);
  if (!block("MODINFILE", c.NMODIN, 1, file_slot)) return false;
  mio.MODINFILE.clear();
  for (const std::string& s : slots) mio.MODINFILE.push_back(trim_right(s));
  if (!block("TEMPLATEFILE", c.NMODIN, 1, file_slot)) return false;
  mio.TEMPLATEFILE.clear();
  for (const std::string& s : slots) mio.TEMPLATEFILE.push_back(trim_right(s));
  if (!block("APAR", c.NPT, 6, 13)) return false;
  setup.parameter_names = names_of(slots);
  if (!block("NW", c.NPT, 6, 13)) return false;
  setup.widths.assign(slots.size(), 0);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!read_integer_field(slots[i].substr(1, 4), setup.widths[i])) return false;
  }
  if (!block("CATEGORY", c.NMODOUT, 10, 7)) return false;
  mio.CATEGORY = names_of(slots);
  if (!block("OBSNAM", c.NEXTRACT, 3, 21)) return false;
  setup.observation_names = names_of(slots);
  if (!block("MODOUTFILE", c.NMODOUT, 1, file_slot)) return false;
  mio.MODOUTFILE.clear();
  for (const std::string& s : slots) mio.MODOUTFILE.push_back(trim_right(s));
  if (!block("INSTRUCTIONFILE", c.NMODOUT, 1, file_slot)) return false;
  mio.INSTRUCTIONFILE.clear();
  for (const std::string& s : slots) mio.INSTRUCTIONFILE.push_back(trim_right(s));
  if (!block("MRKDEL", c.NMODOUT, 40, 2)) return false;
  mio.marker_delimiter.clear();
  for (const std::string& s : slots) mio.marker_delimiter.push_back(s[1]);
  if (!block("READ FLAGS", c.NCATEGORIES, 10, 2)) return false;
  setup.read_category.clear();
  for (const std::string& s : slots) {
    const char flag = static_cast<char>(s[1] & ~0x20);
    if (flag != 'T' && flag != 'F') return false;
    setup.read_category.push_back(flag == 'T');
  }
  if (!block("INSTRUCTION TEXT", c.NINSTCHARS, 80, 1)) return false;
  instructions.text.clear();
  for (const std::string& s : slots) instructions.text += s;
  if (!block("LINE STARTS", c.NINSTLINES, 8, 10)) return false;
  instructions.line_start.assign(slots.size(), 0);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!read_integer_field(slots[i], instructions.line_start[i])) return false;
  }
  instructions.total_characters = static_cast<long>(instructions.text.size());
  instructions.line_count = static_cast<int>(instructions.line_start.size());
  instructions.line_advance_count = c.NLINEADV;
  setup.nopoint = c.NOPOINT;
  setup.double_protocol = c.DOUBLEFLAG;
  failed.clear();
  return true;
}

std::string format_assignment(const RunAssignment& a) {
  std::string out = fit(a.COMMAND, kSignalLineLength) + "\n" + edit_I(a.RUNNUMBER, 10) + "\n" +
                    edit_I(a.RUNCOUNT, 10) + "\n";
  append_values(out, a.RUNVALUES);
  return out;
}

bool read_assignment(RunContext& ctx, int unit, int npe, RunAssignment& a, std::string& failed) {
  failed = "COMMAND";
  std::string line;
  if (!read_line(ctx, unit, line)) return false;
  a.COMMAND = trim_right(line);
  failed = "RUNNUMBER";
  if (!read_integer_line(ctx, unit, a.RUNNUMBER)) return false;
  failed = "RUNCOUNT";
  if (!read_integer_line(ctx, unit, a.RUNCOUNT)) return false;
  failed = "RUNVALUES";
  if (!read_values(ctx, unit, npe, a.RUNVALUES)) return false;
  failed.clear();
  return true;
}

bool read_result_run(RunContext& ctx, int unit, int& run) {
  return read_integer_line(ctx, unit, run);
}

void UTL_SLEEP(RunContext& ctx, double seconds) {
  const double milliseconds = std::round(seconds * 1000.0);
  if (!(milliseconds >= 0.0)) return;
  ctx.env().sleep_milliseconds(static_cast<long>(milliseconds));
}

void pause_until_change(RunContext& ctx, DirWatcher* watcher, double seconds) {
  const double milliseconds = std::round(seconds * 1000.0);
  if (watcher == nullptr || !(milliseconds >= 1.0)) return UTL_SLEEP(ctx, seconds);
  if (watcher->wait_for_change(static_cast<long>(milliseconds))) {
    std::vector<char> changed;
    watcher->take_changes(changed);
  }
}

namespace {

bool delete_attempt(RunContext& ctx, int unit, const std::string& name) {
  if (!ctx.env().file_exists(name)) {
    ctx.units.close(unit);
    return true;
  }
  if (!ctx.units.is_open(unit) &&
      ctx.units.open(unit, name, FileStatus::kOld, FileAction::kRead) != 0) {
    return false;
  }
  ctx.units.close(unit, true);
  return !ctx.env().file_exists(name);
}

}  // namespace

int PLL_DELETE_FILE(RunContext& ctx, int unit, const std::string& name, int retries,
                    std::optional<double> pause) {
  const double p = pause.value_or(ctx.WAIT);
  for (int attempt = 0; attempt <= retries; ++attempt) {
    if (delete_attempt(ctx, unit, name)) return 0;
    UTL_SLEEP(ctx, p);
  }
  ctx.units.close(unit);
  if (ctx.env().file_delete(name) || !ctx.env().file_exists(name)) return 0;
  if (ctx.VERBOSE > 0) ctx.console.write_line(" Warning: Unable to delete file \"" + name + "\"");
  return 1;
}

int signal_unit(RunContext& ctx) {
  // The first unit from 7 that the context's own table has free.
  for (int unit = 7; unit <= kMaxUnit; ++unit) {
    if (!ctx.units.is_open(unit)) return unit;
  }
  return -1;
}

TempWrite write_temporary(RunContext& ctx, const std::string& path, std::string_view text,
                          int open_attempts) {
  const int unit = signal_unit(ctx);
  if (unit < 0) return TempWrite::kNotOpened;
  bool opened = false;
  for (int attempt = 1; attempt <= open_attempts; ++attempt) {
    if (ctx.units.open(unit, path, FileStatus::kFresh, FileAction::kWrite) == 0) {
      opened = true;
      break;
    }
    if (attempt < open_attempts) UTL_SLEEP(ctx, ctx.WAIT);
  }
  if (!opened) return TempWrite::kNotOpened;
  const bool written = ctx.units.write_text(unit, text);
  if (!ctx.units.close(unit) || !written) {
    ctx.env().file_delete(path);
    return TempWrite::kNotWritten;
  }
  return TempWrite::kDone;
}

bool rename_into_place(RunContext& ctx, const std::string& from, const std::string& to) {
  return ctx.env().file_rename(from, to);
}

// Only builds text to show; the renaming itself is done by rename_into_place through the file
// system.
std::string rename_shown(const std::string& from, const std::string& to) {
  return "rename " + UTL_QUOTEIFBLANK(from) + " " + UTL_QUOTEIFBLANK(to);
}

std::string failure_report_line(std::string_view error_text, std::string_view message) {
  std::string line = " " + trim_right(std::string(error_text)) + "  " +
                     trim_right(std::string(message.substr(0, kSignalLineLength)));
  if (line.size() > kSignalLineLength) line.resize(kSignalLineLength);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

bool read_failure_report(RunContext& ctx, const std::string& path, std::string& line,
                         int attempts) {
  // A pause long enough for a writer on another machine, whatever WAIT is.
  const double pause = std::max(ctx.WAIT, 0.05);
  std::string text;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    text.clear();
    // One line's worth: a report of any length is never read whole.
    if (auto file = ctx.env().open_reader(path)) file->read_more(text, kSignalLineLength + 2);
    // A line end, or more than the report holds: nothing more to wait for.
    if (text.find('\n') != std::string::npos || text.size() > kSignalLineLength) break;
    if (attempt < attempts) UTL_SLEEP(ctx, pause);
  }
  if (text.empty()) return false;
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.pop_back();
  line = text.substr(0, kSignalLineLength);
  return true;
}

bool stays_in_directory(std::string_view name) {
  if (name.empty()) return true;
  if (name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace kalvorin
