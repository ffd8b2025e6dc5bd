// The unit table over C stdio streams.
#include "platform/units.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
  long last_line_start = -1;  // stream offset of the last line read
  long offset = 0;            // stream offset of the next line, kept without asking the stream
  char* line_buffer = nullptr;  // getline's buffer, reused for every line
  std::size_t line_capacity = 0;
  std::vector<char> buffer;   // stdio buffer for written units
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
  if (action == FileAction::kWrite) {
    file->buffer.resize(1 << 16);
    std::setvbuf(file->stream, file->buffer.data(), _IOFBF, file->buffer.size());
  }
  if (fstat(fileno(file->stream), &info) == 0) {
    file->device = info.st_dev;
    file->inode = info.st_ino;
  }
  file->name = file->scratch ? path : name;
  table()[unit] = std::move(file);
  return 0;
}

bool unit_close(int unit, bool delete_file) {
  OpenFile* file = find(unit);
  if (!file) return true;
  const bool written = !std::ferror(file->stream);
  const bool closed = std::fclose(file->stream) == 0;
  std::free(file->line_buffer);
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
  std::FILE* in = file->stream;
  // getline scans the stream buffer with memchr: far cheaper per character
  // than a loop of getc, which matters for model files of many megabytes.
  ssize_t read = getline(&file->line_buffer, &file->line_capacity, in);
  if (read < 0) return std::ferror(in) ? ReadStatus::kError : ReadStatus::kEnd;
  const long start = file->offset;
  file->offset += read;
  std::size_t length = static_cast<std::size_t>(read);
  if (length > 0 && file->line_buffer[length - 1] == '\n') --length;
  // A line end written as CR LF reads the same as LF alone.
  if (length > 0 && file->line_buffer[length - 1] == '\r') --length;
  line.assign(file->line_buffer, length < max_length ? length : max_length);
  file->last_line_start = start;
  ++file->line_number;
  return ReadStatus::kOk;
}

bool unit_backspace(int unit) {
  OpenFile* file = find(unit);
  if (!file || file->last_line_start < 0) return false;
  if (std::fseek(file->stream, file->last_line_start, SEEK_SET) != 0) return false;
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

bool file_exists(const std::string& name) {
  struct stat info {};
  return !name.empty() && stat(name.c_str(), &info) == 0;
}

bool file_delete(const std::string& name) { return std::remove(name.c_str()) == 0; }

}  // namespace kalvorin
