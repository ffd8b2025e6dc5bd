// The signal files that pass between the dispatcher and its runners: their
// names, their layouts, the writing and reading of each layout, and the
// file operations of both sides: pauses, deletions with retries, and the
// write-then-rename step by which every signal file appears whole to the
// side that reads it. Both sides use this one module, so what one writes
// the other can read.
//
// Numbers: an integer of width w is right-aligned in w columns (Iw); a real
// "in general notation of width w with d digits" is the Gw.d edit; a logical
// is T or F. A "block" of n items with k items per line takes ceil(n/k)
// lines, each item in a slot of fixed width; a block of no items is one
// empty line.
//
// "vdispatch.rdy", the model description for one runner:
//   RUNNERLABEL     the runner's name, without trailing blanks
//   RENAMECMD       the rename command, 6 characters
//   WAIT            the runner's pause in seconds, G12.5
//   RUNNERVERBOSE   the runner's output level, I10
//   ten counts      NINSTCHARS NINSTLINES NMODIN NMODOUT NPT NOPOINT
//                   DOUBLEFLAG NCATEGORIES NEXTRACT NLINEADV, one I10 a line
//   then blocks:    model input files (1 per line, 2000 columns), templates
//                   (likewise), parameter names (6 per line, 1X A12), field
//                   widths (6 per line, 1X I4 8X), categories (10 per line,
//                   1X A6), observation names (3 per line, 1X A20), model
//                   output files and instruction files (1 per line, 2000
//                   columns), marker delimiters (40 per line, 1X A1), read
//                   flags (10 per line, 1X L1), instruction text (80
//                   characters a line), line starts (8 per line, I10).
// "vdispar.rdy", one run: the command (2000 columns), the run number (I10),
//   the number of runs of the batch (I10), the parameter values (3 per line,
//   1X G24.16).
// "vrundep.rdy", one result: the run number (I10), the simulated values
//   (3 per line, 1X G24.16).
// "vdispatch.fin": one line, STOP or RESET.
// "vrunfail.fin": one line, the runner's failure message.
// "vrunner.rdy", "vrunner.fin", "vparallel.interrupt": empty; only their
//   existence counts.
#ifndef KALVORIN_PARALLEL_SIGNAL_FILES_H_
#define KALVORIN_PARALLEL_SIGNAL_FILES_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"
#include "model/model_interface.h"
#include "model/model_run.h"

namespace kalvorin {

class DirWatcher;
class ThreadTeam;

inline constexpr const char* kRunnerReadyFile = "vrunner.rdy";
inline constexpr const char* kDescriptionFile = "vdispatch.rdy";
inline constexpr const char* kAssignmentFile = "vdispar.rdy";
inline constexpr const char* kResultFile = "vrundep.rdy";
inline constexpr const char* kRunnerStoppedFile = "vrunner.fin";
inline constexpr const char* kRunnerFailedFile = "vrunfail.fin";
inline constexpr const char* kStopSignalFile = "vdispatch.fin";
inline constexpr const char* kInterruptFile = "vparallel.interrupt";
// Temporary names under which the files above are written before the rename.
inline constexpr const char* kDispatcherTempFile = "v_temp.rdy";
inline constexpr const char* kStopTempFile = "v_temp.fin";
inline constexpr const char* kResultTempFile = "temp_rundep";
// The failure report too, so that the dispatcher never reads it half-written.
inline constexpr const char* kFailureTempFile = "temp_runfail";

inline constexpr std::size_t kRunnerNameLength = 20;
inline constexpr std::size_t kSignalLineLength = 2000;

// The model description that a runner receives is the dispatcher's model
// interface MIO (its file lists, categories, marker delimiters and stored
// instructions) with what every run of SETUP shares (the template
// parameters and their widths, the number settings, the observations and
// the categories read): all a runner needs to write the model input files
// and read the model output files as the dispatcher itself does.

// The ten counts of the description, as "vdispatch.rdy" holds them.
ModelInterfaceCounts counts_of(const ModelInterfaceTable& mio, const ModelRunSetup& setup);

// The head of "vdispatch.rdy": what is particular to one runner.
struct DescriptionHead {
  std::string RUNNERLABEL;
  std::string RENAMECMD;  // 6 characters
  double WAIT = 0.001;
  int RUNNERVERBOSE = 3;
  ModelInterfaceCounts counts;
};

// The whole text of "vdispatch.rdy".
std::string format_description(const DescriptionHead& head, const ModelInterfaceTable& mio,
                               const ModelRunSetup& setup);

// Items of the head, in file order, under the names messages use for them.
inline constexpr int kHeadItems = 14;
extern const char* const kHeadItemNames[kHeadItems];

// Reads the next line of UNIT as head item INDEX (from 0) into HEAD. False
// when the line is missing or does not read.
bool read_head_item(RunContext& ctx, int unit, int index, DescriptionHead& head);

// Reads the blocks of "vdispatch.rdy" that follow the head into the arrays
// of MIO and SETUP, as they were sent: still to be installed. False, with
// FAILED naming the block, when one is missing or does not read.
bool read_description_blocks(RunContext& ctx, int unit, const ModelInterfaceCounts& counts,
                             ModelInterfaceTable& mio, ModelRunSetup& setup, std::string& failed);

// One run assignment, "vdispar.rdy".
struct RunAssignment {
  std::string COMMAND;
  int RUNNUMBER = 0;
  int RUNCOUNT = 0;
  std::vector<double> RUNVALUES;
};

std::string format_assignment(const RunAssignment& assignment);

// Reads an assignment of NPE values from UNIT. False, with FAILED naming the
// item (COMMAND, RUNNUMBER, RUNCOUNT or RUNVALUES), when an item does not read.
bool read_assignment(RunContext& ctx, int unit, int npe, RunAssignment& assignment,
                     std::string& failed);

// The text of "vrundep.rdy"; TEAM, when given, shares the formatting of a
// large result.
std::string format_result(int run, const std::vector<double>& values, ThreadTeam* team = nullptr);

// The run number of "vrundep.rdy" (its first line); the values follow.
bool read_result_run(RunContext& ctx, int unit, int& run);
// NVALUES values into VALUES (resized); TEAM, when given, shares the
// conversion of a large result.
bool read_result_values(RunContext& ctx, int unit, int nvalues, std::vector<double>& values,
                        ThreadTeam* team = nullptr);

// A large result read in two steps, so that a text read ahead can stand in
// for the second: the NVALUES values' lines of UNIT, each cut or padded to
// its 3 slots, into SLOTS (false when a line is missing); then the values of
// SLOTS (false when one does not read), TEAM sharing the work when given.
bool gather_result_slots(RunContext& ctx, int unit, int nvalues, std::string& slots);
// The same from lines that NEXT_LINE gives one at a time (false when there
// is none), wherever they come from.
bool gather_slots(int nvalues, const std::function<bool(std::string_view&)>& next_line,
                  std::string& slots);
bool convert_result_slots(const std::string& slots, int nvalues, std::vector<double>& values,
                          ThreadTeam* team);

// Results of at least this many values are worth a team and a read ahead.
inline constexpr int kLargeResultValues = 8192;

// A team for reading or writing results of NVALUES values, kept by a side for
// all its runs (a thread start costs as much as a result); none when one
// thread does better.
std::unique_ptr<ThreadTeam> result_team(int nvalues);

// A block of ITEMS, each already formatted to one slot, PER_LINE a line.
void append_block(std::string& out, const std::vector<std::string>& items, int per_line);

// Reads a block of COUNT slots of WIDTH columns, PER_LINE a line; short
// lines are blank-padded. False when a line is missing.
bool read_block(RunContext& ctx, int unit, int count, int per_line, int width,
                std::vector<std::string>& slots);

// DIRECTORY followed directly by NAME, as every signal file path is made.
std::string signal_path(std::string_view directory, std::string_view name);

// File operations of both sides.

// The pause between file polls and retries, in seconds, is the context's
// WAIT: the dispatcher's own from PARALLEL_CONTROL, a runner's from its
// model description.

// Suspends the program for SECONDS, rounded to whole milliseconds (halves
// away from zero); nothing for a negative time.
void UTL_SLEEP(RunContext& ctx, double seconds);

// The same pause, ended early by a change in a directory of WATCHER (and
// the changes then taken); with no watcher, UTL_SLEEP.
void pause_until_change(RunContext& ctx, DirWatcher* watcher, double seconds);

// Deletes NAME through UNIT: 1 + RETRIES attempts with pauses of PAUSE
// (default WAIT), then a deletion by name. 0 when the file is gone, 1 when
// it could not be deleted (with a warning on the console at VERBOSE > 0).
int PLL_DELETE_FILE(RunContext& ctx, int unit, const std::string& name, int retries = 10,
                    std::optional<double> pause = {});

// A unit of the context that is free for a signal file; -1 when none is.
int signal_unit(RunContext& ctx);

enum class TempWrite { kDone, kNotOpened, kNotWritten };

// Writes TEXT to PATH as a new file in place of whatever had the name (a
// planted link or pipe is removed, never written through): up to
// OPEN_ATTEMPTS opens with pauses of WAIT between them. kNotWritten when the text could not be
// written whole; the incomplete file is then deleted, so that it is never
// renamed into place.
TempWrite write_temporary(RunContext& ctx, const std::string& path, std::string_view text,
                          int open_attempts = 1);

// Renames FROM to TO (both in the same directory) with the file system's
// own rename, never through a command that a signal file could alter.
bool rename_into_place(RunContext& ctx, const std::string& from, const std::string& to);

// The rename as messages show it.
std::string rename_shown(const std::string& from, const std::string& to);

// The one line of "vrunfail.fin" for a failure with ERROR_TEXT and MESSAGE:
// cut to the line the dispatcher reads, line ends made blanks, so that a
// long message keeps its start instead of losing everything.
std::string failure_report_line(std::string_view error_text, std::string_view message);

// The first line of the failure report at PATH, at most kSignalLineLength
// characters. A report still being written (empty, or without its line end
// yet: another runner may write it in place) is read again after a pause,
// up to ATTEMPTS times; then what is there counts. False when nothing could
// be read.
bool read_failure_report(RunContext& ctx, const std::string& path, std::string& line, int attempts);

// True when a runner may write or delete the file NAME: a name relative to
// the runner directory that never climbs out of it ("..").
bool stays_in_directory(std::string_view name);

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_SIGNAL_FILES_H_
