// The unit table: every open file of the run, addressed by its unit number.
// Unit 9 is the main input file and unit 10 the main output file; all other
// numbers come from the allocators of the line primitives.
#ifndef KALVORIN_PLATFORM_UNITS_H_
#define KALVORIN_PLATFORM_UNITS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"

namespace kalvorin {

// Highest unit number the table can hold.
inline constexpr int kMaxUnit = 1000;

// Longest line any read takes, line end included. No text file of the run
// has lines near it; a longer one is no text (or no end, as of a device):
// the read gives it up as kTooLong instead of searching for a line end
// without bound, and the caller stops the run naming the file and the line.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// Codes of unit_open for failures the system has no error number for.
inline constexpr int kOpenBadUnit = 9001;       // unit number outside 0..kMaxUnit
inline constexpr int kOpenUnitInUse = 9002;     // unit already open
inline constexpr int kOpenNotRegular = 9003;    // a file to read is a device, pipe or socket
inline constexpr int kOpenControlChar = 9004;   // the name holds a control character

// kOverwrite writes a file like kReplace, but over its old contents in place,
// cutting it to length on closing: far cheaper for a file rewritten at about
// the same size again and again (no blocks freed and allocated again), but a
// process killed while writing leaves the old tail behind the new text.
// kFresh writes a new file in place of whatever had the name (a link, a
// pipe, an old file), for a file in a directory that others may reach:
// nothing is written through a planted link and no open waits on a pipe.
enum class FileStatus { kOld, kNew, kReplace, kScratch, kUnknown, kOverwrite, kFresh };
enum class FileAction { kRead, kWrite };

// Result of a line read. kTooLong: the line runs past kMaxLineBytes; the
// unit's line number is still that of the line before it.
enum class ReadStatus { kOk, kEnd, kError, kTooLong };

// The last message written to a unit: from the first line that says
// "ERROR" since the console last had a line, or else its last paragraph
// (the lines after its last empty line).
struct WrittenMessage {
  long first_line = 0;     // its line number in the file; 0: none written yet
  std::string text;        // its lines without their outer blanks, joined by one blank
  long console_lines = 0;  // the console's line count when it began
};
inline constexpr std::size_t kMessageTextLength = 500;  // longer texts are cut

// The reason that a status of unit_open stands for, for a message.
std::string open_failure_text(int status);

// The open files of one run, by unit number. Its console's line count tells
// which messages the console has seen.
class UnitTable {
 public:
  explicit UnitTable(Console& console);
  ~UnitTable();
  UnitTable(const UnitTable&) = delete;
  UnitTable& operator=(const UnitTable&) = delete;

  Console& console() { return console_; }

  // Opens `name` on `unit`. Returns 0 on success, otherwise the system's error
  // number (EISDIR for a directory) or one of the codes above. A file to read
  // must be a regular file: a device or a pipe may never end or never deliver,
  // and the open itself would wait for a pipe's writer. A name with a control
  // character (a NUL included) is refused, so that no other file than the one
  // named is opened.
  int open(int unit, const std::string& name, FileStatus status, FileAction action);

  // Closes `unit`, keeping the file unless `delete_file` is true (scratch files
  // are always deleted). Closing a unit that is not open does nothing. False
  // when a written file could not be completed (a buffered write failed).
  bool close(int unit, bool delete_file = false);

  // Closes `unit` as unit_close does; the system's error number of the first
  // write, flush or close of it that failed, or 0.
  int finish(int unit, bool delete_file = false);

  // The error number of the first write or flush of `unit` that failed; 0
  // while every one has succeeded (or the unit is not open).
  int write_error(int unit) const;

  // The last message written to a unit: from the first line that says
  // "ERROR" since the console last had a line, or else its last paragraph
  // (the lines after its last empty line).
  WrittenMessage last_message(int unit) const;
  // Makes UNIT follow its last message from now on. Only the main output
  // file needs it, so other files (the model input files of every run, the
  // large result files) are not scanned line by line.
  void follow_messages(int unit);

  // Flushes and closes every open unit; used at the end of the process.
  void close_all();

  bool is_open(int unit) const;

  // True when `unit` is open for reading.
  bool is_readable(int unit) const;

  // Name the file was opened under; empty when the unit is not open.
  const std::string& file_name(int unit) const;

  // Number of the last line read from `unit` (0 before the first read).
  long line_number(int unit) const;

  // Reads the next line into `line` without its line end (a carriage return
  // before the newline is dropped), cut to `max_length` characters. A line
  // longer than kMaxLineBytes gives kTooLong, and the file is not read on.
  // Code of the run reads through base/line_reads.h, which stops the run
  // there; a caller of its own must handle kTooLong.
  ReadStatus read_line(int unit, std::string& line, std::size_t max_length);

  // The same without a copy: LINE views the unit's own buffer and stays valid
  // until the next read, step back or close of the unit.
  ReadStatus read_line_view(int unit, std::string_view& line, std::size_t max_length);

  // Up to LINES.size() lines as read_line_view reads them one by one, all
  // valid together until the next read, step back or close: as many as the
  // unit's block holds whole, or else the one next line. The number read;
  // STATUS is that of the read that gave none (kOk when some were read).
  std::size_t read_line_views(int unit, std::span<std::string_view> lines, std::size_t max_length,
                              ReadStatus& status);

  // Steps back so that the last line read is read again. Only one step back
  // is remembered. Returns false when there is nothing to step back over.
  bool backspace(int unit);

  // Writes one line and its line end. Returns false on failure.
  bool write_line(int unit, std::string_view text);

  // Writes TEXT as it stands (whole lines with their line ends, for a writer
  // that gathers many lines into one block). Returns false on failure.
  bool write_text(int unit, std::string_view text);

  // Flushes a written unit to the file system: one write call when anything
  // is buffered, none otherwise.
  void flush(int unit);

  // Unit open on the same file as `name`, or -1.
  int holding_file(const std::string& name) const;

  // The name under which the same file as `name` was opened earlier in the
  // run (on any unit, open or since closed), or nullptr.
  const std::string* file_opened_before(const std::string& name) const;

  // The names of the files opened for reading so far, each file once, in the
  // order in which they were first opened.
  const std::vector<std::string>& files_read() const { return read_files_; }

  // Clears those records (between unit tests).
  void forget_opened_files();

  struct OpenFile;  // one open unit, private to the table's code

 private:
  OpenFile* find(int unit) const;
  ReadStatus skip_rest_of_line(OpenFile& file);

  Console& console_;
  std::vector<std::unique_ptr<OpenFile>> units_;
  // Every file opened during the run, so that a file the program has read (or
  // writes) is never taken for one it may overwrite.
  std::map<os::FileIdentity, std::string> opened_files_;
  // The files opened for reading, each once, in the order of their first open.
  std::vector<std::string> read_files_;
};

// The whole contents of PATH when it is a regular file, read without waiting
// on a device or pipe; false otherwise.
bool read_regular_file(const std::string& path, std::string& contents);

// True when `name` is an existing file system entry.
bool file_exists(const std::string& name);

// Deletes a file; returns false when it could not be deleted.
bool file_delete(const std::string& name);

// Deletes the file NAME when there is one (never a directory): 0 when it is
// gone or was never there, otherwise the system's error number.
int file_remove_if_present(const std::string& name);

// The system's description of error number ERROR ("No space left on device").
std::string system_error_text(int error);

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_UNITS_H_
