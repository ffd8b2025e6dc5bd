// Start-up of the sensitivity subsystem: the per-parameter tables, the
// check of ISENMETHOD 0 against the derivatives interface file, and the
// reading of that file with all its checks.
#include "sensitivity/derivatives_interface.h"

#include <algorithm>
#include <new>
#include <unordered_map>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "dependents/dependent_tables.h"
#include "input/format_reader.h"
#include "input/list_reader.h"
#include "input/number_format.h"
#include "input/value_reader.h"
#include "input/words.h"
#include "platform/output.h"
#include "platform/units.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {
namespace {

// Prepares the sensitivity tables in the shared SensitivityState, and reads and checks the
// derivatives interface file. SEN_INI resets the interface record, stores the file name in it and,
// unless that is blank, calls SEN_INI_DI, which fills the same record in the order the file is
// laid out. The names read are then matched to the adjustable parameters and the dependents,
// giving maps of positions counted from 1. The ISENMETHOD 0 check comes last because it searches
// the names just read. Rejected input ends in a message on IOUT and UTL_STOP, whereas a failed
// table allocation is returned through ifail.
constexpr std::size_t kOrientationLength = 10;

// The first token of LINE, as the token reader returns it (quotes removed).
std::string first_word(RunContext& ctx, int unit, int iout, std::string& line) {
  int nerr = 0;
  WordCursor cursor{line};
  return UTL_NEXTTOKEN(ctx, {iout, 0, false, unit}, cursor, nerr);
}

std::string cut(std::string_view text, std::size_t length) {
  // Trimming comes after the cut, so blanks that end up last in the shortened text go as well.
  return trim_right(text.substr(0, std::min(text.size(), length)));
}

// One free-form read of integers from the interface file; stops with the
// reader's message (naming the file and the line) when one does not read.
void read_integers(RunContext& ctx, int unit, int iout, const std::string& file,
                   std::string_view what, std::initializer_list<int*> values) {
  ListReader reader(ctx, unit);
  reader.begin();
  for (int* value : values) {
    long long read = 0;
    const ReadOutcome outcome = reader.next_integer(read);
    std::string why;
    if (outcome == ReadOutcome::kSlash) {
      why = "A slash ends the values";
    } else if (outcome != ReadOutcome::kOk) {
      why = reader.message();
    } else if (read < -2147483647LL || read > 2147483647LL) {
      why = "The value " + std::to_string(read) + " is out of range";
    }
    if (why.empty()) {
      *value = static_cast<int>(read);
      continue;
    }
    if (outcome != ReadOutcome::kError && outcome != ReadOutcome::kEnd) {
      why += " on line " + std::to_string(reader.line_number()) + " of file \"" + file + "\"";
    }
    write_line(ctx, iout, "");
    write_line(ctx, iout,
               " ERROR reading " + std::string(what) + " from derivatives interface file \"" +
                   file + "\" (SEN_INI_DI):");
    write_line(ctx, iout, " " + why);
    UTL_STOP(ctx);
  }
}

// Counts below 1 leave nothing to size the name tables with.
[[noreturn]] void stop_for_memory(RunContext& ctx, int iout) {
  write_line(ctx, iout, "");
  write_line(ctx, iout, " ERROR: Can't allocate memory (SEN_INI_DI)");
  UTL_STOP(ctx);
}

// A block of names in the interface file: the line after the block header
// WORD must begin with WORD; then COUNT names follow, free-form, each cut to
// LENGTH characters. One name given more often in a row than the MATCHABLE
// names it can be matched with is refused: a repeat count of millions in a
// short file would otherwise be stored name by name.
struct NameBlock {
  std::string_view word;
  std::string_view what;
  int count = 0;
  std::size_t length = 0;
  std::size_t matchable = 0;
};

std::vector<std::string> read_names(RunContext& ctx, int unit, int iout, const std::string& file,
                                    const NameBlock& block) {
  const std::string_view word = block.word;
  const std::string_view what = block.what;
  const std::size_t matchable = block.matchable;
  std::string line;
  if (ctx.units.read_line(unit, line, kInputLineLength) != ReadStatus::kOk) line.clear();
  std::string shown = line;
  if (first_word(ctx, unit, iout, line) != word) {
    write_line(ctx, iout, "");
    write_line(ctx, iout,
               " ERROR in SEN_INI_DI:  Expected: \"" + std::string(word) + "\" in file \"" + file +
                   "\" but found:");
    write_line(ctx, iout, " " + trim_right(shown));
    UTL_STOP(ctx);
  }
  // Grown name by name: a count far beyond the names in the file must end at
  // its end, not in storage for the whole count.
  std::vector<std::string> names;
  ListReader reader(ctx, unit);
  reader.begin();
  std::size_t in_a_row = 0;
  while (static_cast<int>(names.size()) < block.count) {
    std::string text;
    const ReadOutcome outcome = reader.next_text(text);
    if (outcome == ReadOutcome::kOk) {
      text = cut(text, block.length);
      in_a_row = !names.empty() && names.back() == text ? in_a_row + 1 : 1;
      if (in_a_row <= std::max<std::size_t>(matchable, 1)) {
        names.push_back(std::move(text));
        continue;
      }
    }
    write_line(ctx, iout, "");
    write_line(ctx, iout,
               " ERROR reading " + std::string(what) + " from file \"" + file + "\" (SEN_INI_DI)");
    if (outcome == ReadOutcome::kOk) {
      write_line(ctx, iout,
                 " The name \"" + trim_right(text) + "\" is given more than " +
                     std::to_string(std::max<std::size_t>(matchable, 1)) +
                     " times in a row, more often than the names it can be matched with");
    } else if (outcome == ReadOutcome::kEnd) {
      write_line(ctx, iout, " (Encountered End-Of-File)");
    } else if (outcome == ReadOutcome::kSlash) {
      write_line(ctx, iout,
                 " A slash ends the names on line " + std::to_string(reader.line_number()));
    } else {
      write_line(ctx, iout, " " + reader.message());
    }
    UTL_STOP(ctx);
  }
  return names;
}

// For each name of FILE_NAMES the position (from 1) in KNOWN of the first
// equal name (without regard to case) after the previous match, wrapping
// around; 0 when there is none. An index keeps long lists in any order fast.
std::vector<int> match_names(const std::vector<std::string>& file_names,
                             const std::vector<std::string>& known) {
  // Keys are right-trimmed and in upper case. Each list of positions is ascending because p only
  // grows, and the upper_bound below relies on that order.
  std::unordered_map<std::string, std::vector<int>> positions;
  for (std::size_t p = 0; p < known.size(); ++p) {
    positions[to_upper(trim_right(known[p]))].push_back(static_cast<int>(p) + 1);
  }
  std::vector<int> map(file_names.size(), 0);
  int previous = 0;
  for (std::size_t r = 0; r < file_names.size(); ++r) {
    auto found = positions.find(to_upper(trim_right(file_names[r])));
    // A name without a match leaves previous alone, so the search for the next name goes on from
    // the last real match.
    if (found == positions.end()) continue;
    const std::vector<int>& at = found->second;
    // Repeated names are handed out in turn: with a, b, a known, the file names a, a, a get 1, 3
    // and, after wrapping, 1 again. For k2, K1 against k1, k2, the first gets 2; nothing for K1
    // lies after 2, so it wraps to 1.
    auto next = std::upper_bound(at.begin(), at.end(), previous);
    previous = next == at.end() ? at.front() : *next;
    map[r] = previous;
  }
  return map;
}

// Stops after listing the names that MAP left unmatched, if any.
void report_unmatched(RunContext& ctx, int iout, std::string_view what,
                      const std::vector<std::string>& names, const std::vector<int>& map) {
  bool any = false;
  for (std::size_t r = 0; r < names.size(); ++r) {
    if (map[r] > 0) continue;
    if (!any) {
      write_line(ctx, iout, "");
      write_line(ctx, iout,
                 " ERROR: One or more " + std::string(what) + " names in derivatives interface");
      write_line(ctx, iout, " file can't be matched:");
      any = true;
    }
    write_line(ctx, iout, " " + names[r]);
  }
  if (any) UTL_STOP(ctx);
}

}  // namespace

int SEN_INI(RunContext& ctx, SensitivityState& state, const std::string& di_file, int iout,
            const SensitivityProblem& problem) {
  const int nadj = problem.nadj();
  const std::vector<std::string>& parameter_names = problem.parameter_names;
  state.derivatives_taken = 0;
  state.interface = DerivativesInterface{};
  state.interface.file = trim_right(di_file);
  if (nadj > 0) {
    try {
      state.divisor.assign(static_cast<std::size_t>(nadj), 0.0);
      state.done.assign(static_cast<std::size_t>(nadj), kNotObtained);
      state.forward_value.assign(static_cast<std::size_t>(nadj), 0.0);
    } catch (const std::bad_alloc&) {
      set_error_text(ctx, "Subroutine SENINIALLOC error: Unable to allocate memory");
      return 1;
    }
  }
  const bool named = !is_blank(state.interface.file);
  if (named) SEN_INI_DI(ctx, state, iout, problem);

  bool errors = false;
  for (int k = 1; k <= nadj; ++k) {
    const int i = problem.iptr[k - 1];
    if (problem.isenmethod[i - 1] != 0) continue;
    const std::string name = to_upper(trim_right(parameter_names[i - 1]));
    const std::vector<std::string>& listed = state.interface.parameter_names;
    if (named && std::any_of(listed.begin(), listed.end(), [&](const std::string& n) {
          return to_upper(trim_right(n)) == name;
        })) {
      continue;
    }
    errors = true;
    write_line(ctx, iout, "");
    write_line(ctx, iout,
               " ERROR: ISENMETHOD specified as 0 for parameter \"" +
                   trim_right(parameter_names[i - 1]) + "\" but this");
    if (!named) {
      write_line(ctx, iout, " parameter is not listed in a DERIVATIVES INTERFACE file (SEN_INI)");
    } else {
      write_line(ctx, iout, " parameter is not listed in the DERIVATIVES INTERFACE file:");
      write_line(ctx, iout, " \"" + state.interface.file + "\" (SEN_INI)");
    }
  }
  if (errors) UTL_STOP(ctx);
  std::fill(state.done.begin(), state.done.end(), kNotObtained);
  return 0;
}

void SEN_INI_DI(RunContext& ctx, SensitivityState& state, int iout,
                const SensitivityProblem& problem) {
  const int ndep = problem.ndep();
  const int nadj = problem.nadj();
  DerivativesInterface& di = state.interface;
  const std::string file = trim_right(di.file);
  if (is_blank(file)) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " ERROR: Derivatives Interface file name is blank (SEN_INI_DI)");
    UTL_STOP(ctx);
  }
  if (!ctx.env().file_exists(file)) {
    write_line(ctx, iout, "");
    write_line(ctx, iout,
               " ERROR: Derivatives Interface file \"" + file + "\" does not exist (SEN_INI_DI)");
    UTL_STOP(ctx);
  }
  // The main files stay open: closing them would lose the rest of the input
  // and every message after this one.
  const int held = ctx.units.holding_file(file);
  if (held >= 0 && held != IN && held != IOUT) ctx.units.close(held);
  const int unit = UTL_FREEUNIT(ctx, 7, 10000);
  if (unit < 0 || ctx.units.open(unit, file, FileStatus::kOld, FileAction::kRead) != 0) {
    write_line(ctx, iout, "");
    write_line(ctx, iout,
               " ERROR: Cannot open derivatives interface file \"" + file + "\" (SEN_INI_DI)");
    UTL_STOP(ctx);
  }

  std::string line;
  UTL_NEXTLINE(ctx, unit, iout, line);
  di.derivatives_file = first_word(ctx, unit, iout, line);
  read_integers(ctx, unit, iout, file, "NSKIP", {&di.nskip});
  read_integers(ctx, unit, iout, file, "NDEP and the number of parameters", {&di.ndep, &di.npar});
  UTL_NEXTLINE(ctx, unit, iout, line);
  di.orientation = to_upper(cut(first_word(ctx, unit, iout, line), kOrientationLength));
  UTL_NEXTLINE(ctx, unit, iout, line);
  di.read_format = to_upper(first_word(ctx, unit, iout, line));

  int nerr = 0;
  if (di.nskip < 0) {
    write_line(ctx, iout, " ERROR: NSKIP read from derivatives interface file \"" + file + "\"");
    write_line(ctx, iout, " is less than zero (SEN_INI_DI)");
    ++nerr;
  }
  if (di.orientation != "ROW/DEP" && di.orientation != "ROW/PAR") {
    write_line(ctx, iout, " ERROR: Orientatation from derivatives interface file \"" + file + "\"");
    write_line(
        ctx, iout,
        " should be either ROW/DEP or ROW/PAR, but it is \"" + di.orientation + "\" (SEN_INI_DI)");
    ++nerr;
  }
  // A format that cannot be used is found now rather than after a model run.
  std::string format_error;
  if (!same_upper(trim(di.read_format), kFreeFormat) &&
      !ReadFormat().parse(di.read_format, format_error)) {
    write_line(ctx, iout,
               " ERROR: Read format \"" + di.read_format + "\" from derivatives interface file \"" +
                   file + "\"");
    write_line(ctx, iout,
               " cannot be used: " + format_error +
                   ". A format holding commas or blanks must be enclosed in quotes "
                   "(SEN_INI_DI)");
    ++nerr;
  }
  if (di.ndep < 1) stop_for_memory(ctx, iout);
  if (di.ndep != ndep) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " ERROR: NDEP read from derivatives interface file \"" + file + "\"");
    write_line(ctx, iout,
               " (" + edit_I(di.ndep, 7) + ") does not equal expected number of dependents (" +
                   edit_I(ndep, 7) + ")");
    write_line(ctx, iout, " (SEN_INI_DI)");
    UTL_STOP(ctx);
  }
  if (di.npar < 1) stop_for_memory(ctx, iout);

  di.parameter_names = read_names(ctx, unit, iout, file,
                                  {"PARAMETERS", "parameter names", di.npar, kParameterNameLength,
                                   static_cast<std::size_t>(std::max(nadj, 0))});
  di.dependent_names = read_names(ctx, unit, iout, file,
                                  {"DEPENDENTS", "dependent names", di.ndep, kDependentNameLength,
                                   static_cast<std::size_t>(std::max(ndep, 0))});
  ctx.units.close(unit);
  if (nerr > 0) UTL_STOP(ctx);

  std::vector<std::string> adjustable;
  for (int k = 1; k <= nadj; ++k) adjustable.push_back(problem.name_of(k));
  di.parameter_map = match_names(di.parameter_names, adjustable);
  report_unmatched(ctx, iout, "parameter", di.parameter_names, di.parameter_map);
  di.dependent_map = match_names(di.dependent_names, problem.dependent_names);
  report_unmatched(ctx, iout, "dependent", di.dependent_names, di.dependent_map);
}

}  // namespace kalvorin
