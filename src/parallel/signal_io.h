// The file operations of both sides of the runner protocol: pauses, the
// deletion with retries, and the write-then-rename step by which every
// signal file appears whole to the side that reads it.
#ifndef KALVORIN_PARALLEL_SIGNAL_IO_H_
#define KALVORIN_PARALLEL_SIGNAL_IO_H_

#include <optional>
#include <string>
#include <string_view>

namespace kalvorin {

// The pause between file polls and retries, in seconds: the dispatcher's
// own from PARALLEL_CONTROL, a runner's from its model description.
extern double WAIT;

// Suspends the program for SECONDS, rounded to whole milliseconds (halves
// away from zero); nothing for a negative time.
void UTL_SLEEP(double seconds);

// Deletes NAME through UNIT: 1 + RETRIES attempts with pauses of PAUSE
// (default WAIT), then a deletion by name. 0 when the file is gone, 1 when
// it could not be deleted (with a warning on the console at VERBOSE > 0).
int PLL_DELETE_FILE(int unit, const std::string& name, int retries = 10,
                    std::optional<double> pause = {});

// A free unit for a signal file.
int signal_unit();

enum class TempWrite { kDone, kNotOpened, kNotWritten };

// Writes TEXT to PATH, replacing an old file: up to OPEN_ATTEMPTS opens with
// pauses of WAIT between them. kNotWritten when the text could not be
// written whole; the incomplete file is then deleted, so that it is never
// renamed into place.
TempWrite write_temporary(const std::string& path, std::string_view text, int open_attempts = 1);

// Renames FROM to TO (both in the same directory) with the file system's
// own rename, never through a command that a signal file could alter.
bool rename_into_place(const std::string& from, const std::string& to);

// The rename as messages show it.
std::string rename_shown(const std::string& from, const std::string& to);

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_SIGNAL_IO_H_
