// The unit table over C stdio streams.
#include "platform/units.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kalvorin {
namespace {

// Codes for failures the system has no errno for.
constexpr int kBadUnit = 9001;
constexpr int kUnitInUse = 9002;
constexpr int kIsDirectory = EISDIR;

struct OpenFile {
  std::string name;
  std::FILE* stream = nullptr;
  FileAction action = FileAction::kRead;
  bool scratch = false;
  dev_t device = 0;
  ino_t inode = 0;
  long line_number = 0;
  long last_line_start = -1;      // stream offset of the last line read
  long offset = 0;                // stream offset of the next line, kept without asking the stream
  std::vector<char> buffer;       // stdio buffer for written units; read-ahead block for read units
  std::size_t read_position = 0;  // next unread character of the read-ahead block
  std::size_t read_end = 0;       // characters held in the read-ahead block
};

std::vector<std::unique_ptr<OpenFile>>& table() {
  static std::vector<std::unique_ptr<OpenFile>> units(kMaxUnit + 1);
  return units;
}

OpenFile* find(int unit) {
  if (unit < 0 || unit > kMaxUnit) return nullptr;
  return table()[unit].get();
}

const std::string kNoName;

// Every file opened during the run, so that a file the program has read (or
// writes) is never taken for one it may overwrite.
using FileIdentity = std::pair<dev_t, ino_t>;

std::map<FileIdentity, std::string>& opened_files() {
  static std::map<FileIdentity, std::string> files;
  return files;
}

}  // namespace

int unit_open(int unit, const std::string& name, FileStatus status, FileAction action) {
  if (unit < 0 || unit > kMaxUnit) return kBadUnit;
  if (table()[unit]) return kUnitInUse;

  auto file = std::make_unique<OpenFile>();
  file->action = action;
  std::string path = name;
  if (status == FileStatus::kScratch) {
    char pattern[] = "kalvorin_scratch_XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) return errno;
    close(fd);
    path = pattern;
    file->scratch = true;
  }

  struct stat info {};
  bool exists = stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return kIsDirectory;
  if (status == FileStatus::kOld && !exists) return ENOENT;
  if (status == FileStatus::kNew && exists) return EEXIST;

  // "e": the model commands we start must not inherit our open files.
  const char* mode = "re";
  if (action == FileAction::kWrite) {
    mode = "we";
  } else if (!exists) {
    // Reading a file that does not exist yet: UNKNOWN and NEW create it empty.
    std::FILE* created = std::fopen(path.c_str(), "w");
    if (!created) return errno;
    std::fclose(created);
  }
  errno = 0;
  file->stream = std::fopen(path.c_str(), mode);
  if (!file->stream) return errno ? errno : EIO;
  file->buffer.resize(1 << 16);
  if (action == FileAction::kWrite) {
    std::setvbuf(file->stream, file->buffer.data(), _IOFBF, file->buffer.size());
  }
  file->name = file->scratch ? path : name;
  if (fstat(fileno(file->stream), &info) == 0) {
    file->device = info.st_dev;
    file->inode = info.st_ino;
    if (!file->scratch) opened_files().emplace(FileIdentity{info.st_dev, info.st_ino}, file->name);
  }
  table()[unit] = std::move(file);
  return 0;
}

bool unit_close(int unit, bool delete_file) {
  OpenFile* file = find(unit);
  if (!file) return true;
  const bool written = !std::ferror(file->stream);
  const bool closed = std::fclose(file->stream) == 0;
  if (delete_file || file->scratch) std::remove(file->name.c_str());
  table()[unit].reset();
  return written && closed;
}

void unit_close_all() {
  for (int unit = 0; unit <= kMaxUnit; ++unit) unit_close(unit);
}

bool unit_is_open(int unit) { return find(unit) != nullptr; }

const std::string& unit_file_name(int unit) {
  OpenFile* file = find(unit);
  return file ? file->name : kNoName;
}

bool unit_is_readable(int unit) {
  const OpenFile* file = find(unit);
  return file != nullptr && file->action == FileAction::kRead;
}

long unit_line_number(int unit) {
  OpenFile* file = find(unit);
  return file ? file->line_number : 0;
}

ReadStatus unit_read_line(int unit, std::string& line, std::size_t max_length) {
  line.clear();
  OpenFile* file = find(unit);
  if (!file || file->action != FileAction::kRead) return ReadStatus::kError;
  // The line is read block by block and only its first max_length characters
  // are kept, so that a file without line ends (a binary file named by
  // mistake) costs one block of memory, not the size of the file. memchr
  // finds the line end far faster than a loop of getc.
  const long start = file->offset;
  std::size_t length = 0;  // characters of the line before its newline
  bool got_any = false;
  for (;;) {
    if (file->read_position == file->read_end) {
      file->read_position = 0;
      file->read_end = std::fread(file->buffer.data(), 1, file->buffer.size(), file->stream);
      if (file->read_end == 0) {
        if (std::ferror(file->stream)) return ReadStatus::kError;
        if (!got_any) return ReadStatus::kEnd;
        break;
      }
    }
    got_any = true;
    const char* begin = file->buffer.data() + file->read_position;
    const std::size_t available = file->read_end - file->read_position;
    const char* newline = static_cast<const char*>(std::memchr(begin, '\n', available));
    const std::size_t count = newline ? static_cast<std::size_t>(newline - begin) : available;
    if (line.size() < max_length) line.append(begin, std::min(count, max_length - line.size()));
    length += count;
    const std::size_t used = newline ? count + 1 : count;
    file->read_position += used;
    file->offset += static_cast<long>(used);
    if (newline) break;
  }
  // A line end written as CR LF reads the same as LF alone.
  if (length <= max_length && !line.empty() && line.back() == '\r') line.pop_back();
  file->last_line_start = start;
  ++file->line_number;
  return ReadStatus::kOk;
}

bool unit_backspace(int unit) {
  OpenFile* file = find(unit);
  if (!file || file->last_line_start < 0) return false;
  if (std::fseek(file->stream, file->last_line_start, SEEK_SET) != 0) return false;
  file->read_position = file->read_end = 0;
  file->offset = file->last_line_start;
  file->last_line_start = -1;
  --file->line_number;
  return true;
}

bool unit_write_line(int unit, std::string_view text) {
  OpenFile* file = find(unit);
  if (!file || file->action != FileAction::kWrite) return false;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file->stream) != text.size())
    return false;
  return std::fputc('\n', file->stream) != EOF;
}

void unit_flush(int unit) {
  OpenFile* file = find(unit);
  if (file) std::fflush(file->stream);
}

int unit_holding_file(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) return -1;
  for (int unit = 0; unit <= kMaxUnit; ++unit) {
    OpenFile* file = table()[unit].get();
    if (file && file->device == info.st_dev && file->inode == info.st_ino) return unit;
  }
  return -1;
}

const std::string* file_opened_before(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) return nullptr;
  auto found = opened_files().find(FileIdentity{info.st_dev, info.st_ino});
  return found == opened_files().end() ? nullptr : &found->second;
}

void forget_opened_files() { opened_files().clear(); }

bool file_exists(const std::string& name) {
  struct stat info {};
  return !name.empty() && stat(name.c_str(), &info) == 0;
}

bool file_delete(const std::string& name) { return std::remove(name.c_str()) == 0; }

}  // namespace kalvorin
