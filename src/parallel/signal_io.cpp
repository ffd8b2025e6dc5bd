// Pauses, deletions and the write-then-rename step of the signal files.
#include "parallel/signal_io.h"

#include <cmath>

#include "base/run_settings.h"
#include "input/words.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/units.h"

namespace kalvorin {

// Deletes, writes and renames signal files through numbered units and the env() interface, with
// WAIT as the default pause between tries. A writer calls write_temporary and goes on to
// rename_into_place only after kDone, so a reader does not meet a partial file under the final
// name.
double WAIT = 0.001;

void UTL_SLEEP(double seconds) {
  const double milliseconds = std::round(seconds * 1000.0);
  // Written as a negated comparison so that NaN also returns here instead of reaching the cast to
  // long.
  if (!(milliseconds >= 0.0)) return;
  env().sleep_milliseconds(static_cast<long>(milliseconds));
}

namespace {

bool delete_attempt(int unit, const std::string& name) {
  if (!env().file_exists(name)) {
    unit_close(unit);
    return true;
  }
  // A unit that is already open is taken as it is, without a check of its file, so the caller must
  // pass either a free unit or one connected to this name.
  if (!unit_is_open(unit) &&
      unit_open(unit, name, FileStatus::kOld, FileAction::kRead) != 0) {
    return false;
  }
  unit_close(unit, true);
  return !env().file_exists(name);
}

}  // namespace

int PLL_DELETE_FILE(int unit, const std::string& name, int retries, std::optional<double> pause) {
  const double p = pause.value_or(WAIT);
  // The default of 10 retries gives 11 attempts, each failure followed by a pause, the last one
  // included.
  for (int attempt = 0; attempt <= retries; ++attempt) {
    if (delete_attempt(unit, name)) return 0;
    UTL_SLEEP(p);
  }
  unit_close(unit);
  // A failed deletion still counts as success if the file has vanished meanwhile, for instance
  // removed by the other side.
  if (env().file_delete(name) || !env().file_exists(name)) return 0;
  if (VERBOSE > 0) console_write_line(" Warning: Unable to delete file \"" + name + "\"");
  return 1;
}

int signal_unit() { return UTL_FREEUNIT(7, kMaxUnit); }

TempWrite write_temporary(const std::string& path, std::string_view text, int open_attempts) {
  const int unit = signal_unit();
  if (unit < 0) return TempWrite::kNotOpened;
  bool opened = false;
  for (int attempt = 1; attempt <= open_attempts; ++attempt) {
    if (unit_open(unit, path, FileStatus::kReplace, FileAction::kWrite) == 0) {
      opened = true;
      break;
    }
    if (attempt < open_attempts) UTL_SLEEP(WAIT);
  }
  if (!opened) return TempWrite::kNotOpened;
  const bool written = unit_write_text(unit, text);
  // The close comes first in the condition so that it runs even after a failed write; with the
  // operands swapped, the unit would stay open while its file is deleted.
  if (!unit_close(unit) || !written) {
    env().file_delete(path);
    return TempWrite::kNotWritten;
  }
  return TempWrite::kDone;
}

bool rename_into_place(const std::string& from, const std::string& to) {
  return env().file_rename(from, to);
}

std::string rename_shown(const std::string& from, const std::string& to) {
  return "rename " + UTL_QUOTEIFBLANK(from) + " " + UTL_QUOTEIFBLANK(to);
}

}  // namespace kalvorin
