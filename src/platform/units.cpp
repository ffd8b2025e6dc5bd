// The unit table: written units over C stdio streams, read units read in
// large blocks through their file descriptors.
#include "platform/units.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace kalvorin {
namespace {

constexpr int kIsDirectory = EISDIR;

// Bytes of file read in one go, for files at least that large. Lines are
// cut out of the block in place, so reading a line costs a search for its
// line end and no copy.
constexpr std::size_t kReadBlock = 1 << 20;
// Smallest block, for small files.
constexpr std::size_t kMinReadBlock = 1 << 12;

}  // namespace

struct UnitTable::OpenFile {
  std::string name;
  std::FILE* stream = nullptr;  // written units
  int fd = -1;                  // read units
  FileAction action = FileAction::kRead;
  bool scratch = false;
  bool cut_on_close = false;  // written over in place: cut to length on closing
  os::FileIdentity identity;
  long line_number = 0;
  long last_line_start = -1;      // file offset of the last line read
  std::unique_ptr<char[]> block;  // read units: the bytes of the file from block_offset
  std::size_t block_capacity = 0;
  std::size_t block_begin = 0;  // next unread byte of the block
  std::size_t block_end = 0;    // bytes held in the block
  long block_offset = 0;        // file offset of block[0]
  std::string cut_line;         // a line longer than the block, as cut
  std::vector<char> buffer;     // stdio buffer for written units
  int write_error = 0;          // error number of the first write or flush that failed
  bool follows_messages = false;  // see unit_follow_messages
  long lines_written = 0;
  bool after_empty_line = true;  // the next non-empty line starts a paragraph
  WrittenMessage paragraph;      // the last paragraph
  WrittenMessage error;          // from the first "ERROR" line since the last console line
};

namespace {

using OpenFile = UnitTable::OpenFile;

void start_message(WrittenMessage& m, long line, long console_lines) {
  m.first_line = line;
  m.text.clear();
  m.console_lines = console_lines;
}

void append_line(WrittenMessage& m, std::string_view line, std::size_t first) {
  if (m.text.size() >= kMessageTextLength) return;
  if (!m.text.empty()) m.text.push_back(' ');
  const std::size_t length = line.find_last_not_of(' ') + 1 - first;
  m.text.append(line.substr(first, std::min(length, kMessageTextLength - m.text.size())));
}

// Follows the lines written to FILE for its last message; HAS_ERROR tells
// whether LINE holds "ERROR".
void note_line(OpenFile& file, std::string_view line, bool has_error, long console_lines) {
  ++file.lines_written;
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    file.after_empty_line = true;
    return;
  }
  if (file.after_empty_line) start_message(file.paragraph, file.lines_written, console_lines);
  file.after_empty_line = false;
  append_line(file.paragraph, line, first);
  const bool error_going_on =
      file.error.first_line != 0 && file.error.console_lines == console_lines;
  if (!error_going_on && has_error) start_message(file.error, file.lines_written, console_lines);
  if (file.error.first_line != 0 && file.error.console_lines == console_lines)
    append_line(file.error, line, first);
}

constexpr std::string_view kErrorWord = "ERROR";

// The first "ERROR" in TEXT at or after FROM (TEXT's size when none). The
// search goes from one "O" to the next: the letter that number tables
// lack (their digits, signs, points and exponent letters), so a table's
// block costs about one scan of its bytes.
std::size_t find_error_word(std::string_view text, std::size_t from) {
  constexpr std::size_t kO = 3;  // the place of the O in the word
  for (std::size_t at = from + kO; at < text.size(); ++at) {
    at = text.find('O', at);
    if (at == std::string_view::npos) break;
    if (text.compare(at - kO, kErrorWord.size(), kErrorWord) == 0) return at - kO;
  }
  return text.size();
}

// The lines of TEXT in turn, with one search for "ERROR" over the whole text
// (no match can span a line end) instead of one per line.
void note_lines(OpenFile& file, std::string_view text, long console_lines) {
  std::size_t error_at = find_error_word(text, 0);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (error_at < start) error_at = find_error_word(text, start);
    note_line(file, text.substr(start, end - start), error_at < end, console_lines);
    start = end + 1;
  }
}

// Keeps the reason of a written unit's first failure.
bool note_write(OpenFile& file, bool done) {
  if (!done && file.write_error == 0) file.write_error = errno != 0 ? errno : EIO;
  return done;
}

// Reads more of the file into the block after its held bytes; the number of
// bytes read (0 at the end of the file), or -1 on a read error.
long fill_block(OpenFile& file) {
  const long got = os::read_descriptor(file.fd, file.block.get() + file.block_end,
                                       file.block_capacity - file.block_end);
  if (got > 0) file.block_end += static_cast<std::size_t>(got);
  return got;
}

// Moves the unread bytes to the front of the block.
void compact_block(OpenFile& file) {
  if (file.block_begin == 0) return;
  const std::size_t held = file.block_end - file.block_begin;
  std::memmove(file.block.get(), file.block.get() + file.block_begin, held);
  file.block_offset += static_cast<long>(file.block_begin);
  file.block_begin = 0;
  file.block_end = held;
}

void grow_block(OpenFile& file) {
  const std::size_t capacity = std::min(file.block_capacity * 2, kMaxLineBytes);
  std::unique_ptr<char[]> larger(new char[capacity]);
  std::memcpy(larger.get(), file.block.get(), file.block_end);
  file.block = std::move(larger);
  file.block_capacity = capacity;
}

// Index of the first line end in DATA from BEGIN to END, or END. Most lines
// are short: their first 32 bytes are searched 8 at a time without a library
// call (a byte equal to the line end has its high bit set after the
// subtraction; only bytes after the first can be false), longer ones by memchr.
std::size_t find_line_end(const char* data, std::size_t begin, std::size_t end) {
  std::size_t at = begin;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    constexpr std::uint64_t kLineEnds = kOnes * '\n';
    for (int words = 0; words < 4 && at + 8 <= end; ++words, at += 8) {
      std::uint64_t word;
      std::memcpy(&word, data + at, sizeof word);
      const std::uint64_t x = word ^ kLineEnds;
      const std::uint64_t found = (x - kOnes) & ~x & kHighs;
      if (found) return at + static_cast<std::size_t>(std::countr_zero(found) / 8);
    }
  }
  const void* found = std::memchr(data + at, '\n', end - at);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : end;
}

// The line of LENGTH bytes at the start of the unread bytes, which CONSUMED
// bytes (its line end included) leave behind.
std::string_view take_line(OpenFile& file, std::size_t length, std::size_t consumed,
                           std::size_t max_length) {
  const char* start = file.block.get() + file.block_begin;
  file.last_line_start = file.block_offset + static_cast<long>(file.block_begin);
  file.block_begin += consumed;
  ++file.line_number;
  // A line end written as CR LF reads the same as LF alone.
  if (length > 0 && start[length - 1] == '\r') --length;
  return std::string_view(start, length < max_length ? length : max_length);
}


const std::string kNoName;

bool has_control_character(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

// Opens a file to read without waiting: a pipe without a writer would hold
// the open for ever. Only a regular file is kept. The descriptor, or -1
// with ERROR set.
int open_regular_file(const std::string& path, int& error) {
  return os::open_regular_for_reading(path, kOpenNotRegular, error);
}

}  // namespace

UnitTable::UnitTable(Console& console) : console_(console), units_(kMaxUnit + 1) {}

UnitTable::~UnitTable() { close_all(); }

UnitTable::OpenFile* UnitTable::find(int unit) const {
  if (unit < 0 || unit > kMaxUnit) return nullptr;
  return units_[unit].get();
}

// Skips the rest of a line that filled the whole block, up to and including
// its line end (or the end of the file); kTooLong once the line runs past
// kMaxLineBytes.
ReadStatus UnitTable::skip_rest_of_line(OpenFile& file) {
  std::size_t length = file.block_end;
  for (;;) {
    file.block_offset += static_cast<long>(file.block_end);
    file.block_begin = file.block_end = 0;
    const long got = fill_block(file);
    if (got < 0) return ReadStatus::kError;
    if (got == 0) return ReadStatus::kOk;
    const char* data = file.block.get();
    const void* end = std::memchr(data, '\n', file.block_end);
    const std::size_t taken =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - data + 1) : file.block_end;
    length += taken;
    if (length > kMaxLineBytes) return ReadStatus::kTooLong;
    if (end) {
      file.block_begin = taken;
      return ReadStatus::kOk;
    }
  }
}

int UnitTable::open(int unit, const std::string& name, FileStatus status, FileAction action) {
  if (unit < 0 || unit > kMaxUnit) return kOpenBadUnit;
  if (units_[unit]) return kOpenUnitInUse;
  if (has_control_character(name)) return kOpenControlChar;

  auto file = std::make_unique<OpenFile>();
  file->action = action;
  std::string path = name;
  int error = 0;
  if (status == FileStatus::kScratch) {
    if (!os::create_scratch_file(path, error)) return error;
    file->scratch = true;
  }
  if (status == FileStatus::kFresh && action != FileAction::kWrite) return EINVAL;
  const os::EntryKind kind =
      status == FileStatus::kFresh ? os::EntryKind::kNone : os::entry_kind(path);
  const bool exists = kind != os::EntryKind::kNone;
  if (kind == os::EntryKind::kDirectory) return kIsDirectory;
  if (exists && action == FileAction::kRead && kind != os::EntryKind::kRegular) return kOpenNotRegular;
  if (status == FileStatus::kOld && !exists) return ENOENT;
  if (status == FileStatus::kNew && exists) return EEXIST;
  if (action == FileAction::kRead && !exists) {
    // Reading a file that does not exist yet: UNKNOWN and NEW create it empty.
    if (!os::create_empty_file(path, error)) return error;
  }
  os::FileFacts facts;
  bool known = false;
  if (action == FileAction::kRead) {
    file->fd = open_regular_file(path, error);
    if (file->fd < 0) return error;
    known = os::descriptor_facts(file->fd, facts);
  } else {
    // Written over in place (no truncation), the file is cut on closing.
    file->stream = status == FileStatus::kFresh
                       ? os::open_fresh_write_stream(path, error)
                       : os::open_write_stream(path, status == FileStatus::kOverwrite, error);
    if (!file->stream) return error;
    file->buffer.resize(1 << 16);
    std::setvbuf(file->stream, file->buffer.data(), _IOFBF, file->buffer.size());
    known = os::stream_facts(file->stream, facts);
  }
  file->name = file->scratch ? path : name;
  if (known) {
    file->identity = facts.identity;
    if (!file->scratch) {
      const bool first = opened_files_.emplace(facts.identity, file->name).second;
      if (first && action == FileAction::kRead) read_files_.push_back(file->name);
    }
    // Devices and pipes have no length to cut.
    file->cut_on_close = status == FileStatus::kOverwrite && facts.regular;
  }
  if (action == FileAction::kRead) {
    // A small file gets a block it fits in (with room to see its end).
    std::size_t size = facts.size > 0 ? static_cast<std::size_t>(facts.size) + 1 : 0;
    file->block_capacity = std::clamp(size, kMinReadBlock, kReadBlock);
    file->block.reset(new char[file->block_capacity]);
  }
  units_[unit] = std::move(file);
  return 0;
}

int UnitTable::finish(int unit, bool delete_file) {
  OpenFile* file = find(unit);
  if (!file) return 0;
  errno = 0;
  if (file->stream) {
    // What the old contents held beyond the new end goes.
    if (file->cut_on_close) note_write(*file, os::cut_stream_here(file->stream));
    note_write(*file, !std::ferror(file->stream));
    note_write(*file, std::fclose(file->stream) == 0);
  } else {
    os::close_descriptor(file->fd);
  }
  if (delete_file || file->scratch) os::remove_file(file->name);
  const int error = file->write_error;
  units_[unit].reset();
  return error;
}

bool UnitTable::close(int unit, bool delete_file) { return finish(unit, delete_file) == 0; }

void UnitTable::close_all() {
  for (int unit = 0; unit <= kMaxUnit; ++unit) close(unit);
}

bool UnitTable::is_open(int unit) const { return find(unit) != nullptr; }

const std::string& UnitTable::file_name(int unit) const {
  OpenFile* file = find(unit);
  return file ? file->name : kNoName;
}

bool UnitTable::is_readable(int unit) const {
  const OpenFile* file = find(unit);
  return file != nullptr && file->action == FileAction::kRead;
}

long UnitTable::line_number(int unit) const {
  OpenFile* file = find(unit);
  return file ? file->line_number : 0;
}

ReadStatus UnitTable::read_line_view(int unit, std::string_view& line, std::size_t max_length) {
  line = {};
  OpenFile* file = find(unit);
  if (!file || file->action != FileAction::kRead) return ReadStatus::kError;
  std::size_t searched = file->block_begin;  // bytes before this hold no line end
  for (;;) {
    const char* data = file->block.get();
    if (const void* end = std::memchr(data + searched, '\n', file->block_end - searched)) {
      const std::size_t length = static_cast<const char*>(end) - data - file->block_begin;
      line = take_line(*file, length, length + 1, max_length);
      return ReadStatus::kOk;
    }
    searched = file->block_end - file->block_begin;
    compact_block(*file);
    if (file->block_end >= kMaxLineBytes) return ReadStatus::kTooLong;
    if (file->block_end == file->block_capacity) {
      if (file->block_capacity <= max_length) {
        grow_block(*file);
      } else {
        // Longer than the block and so than the cut: keep the cut, skip the rest.
        const long start = file->block_offset;
        file->cut_line.assign(file->block.get(), max_length);
        const ReadStatus skipped = skip_rest_of_line(*file);
        if (skipped != ReadStatus::kOk) return skipped;
        file->last_line_start = start;
        ++file->line_number;
        line = file->cut_line;
        return ReadStatus::kOk;
      }
    }
    const long got = fill_block(*file);
    if (got < 0) return ReadStatus::kError;
    if (got == 0) {
      // A last line without a line end is still a line.
      const std::size_t held = file->block_end - file->block_begin;
      if (held == 0) return ReadStatus::kEnd;
      line = take_line(*file, held, held, max_length);
      return ReadStatus::kOk;
    }
  }
}

std::size_t UnitTable::read_line_views(int unit, std::span<std::string_view> lines,
                                       std::size_t max_length, ReadStatus& status) {
  status = ReadStatus::kOk;
  OpenFile* file = find(unit);
  std::size_t count = 0;
  if (file && file->action == FileAction::kRead) {
    // Lines cut out of the block stay where they are until it is next filled.
    // The block's state is kept in locals and stored once, as the stores of
    // the views could otherwise be taken to change it.
    const char* data = file->block.get();
    const std::size_t held_end = file->block_end;
    std::size_t begin = file->block_begin;
    std::size_t last_start = begin;
    while (count < lines.size()) {
      const std::size_t end = find_line_end(data, begin, held_end);
      if (end == held_end) break;
      std::size_t length = end - begin;
      // A line end written as CR LF reads the same as LF alone.
      if (length > 0 && data[end - 1] == '\r') --length;
      lines[count++] = std::string_view(data + begin, length < max_length ? length : max_length);
      last_start = begin;
      begin = end + 1;
    }
    if (count > 0) {
      file->last_line_start = file->block_offset + static_cast<long>(last_start);
      file->block_begin = begin;
      file->line_number += static_cast<long>(count);
    }
  }
  if (count > 0 || lines.empty()) return count;
  status = read_line_view(unit, lines[0], max_length);
  return status == ReadStatus::kOk ? 1 : 0;
}

ReadStatus UnitTable::read_line(int unit, std::string& line, std::size_t max_length) {
  std::string_view view;
  const ReadStatus status = read_line_view(unit, view, max_length);
  line.assign(view);
  return status;
}

bool UnitTable::backspace(int unit) {
  OpenFile* file = find(unit);
  if (!file || file->last_line_start < 0) return false;
  if (file->last_line_start >= file->block_offset) {
    // Still in the block: no need to read it again.
    file->block_begin = static_cast<std::size_t>(file->last_line_start - file->block_offset);
  } else {
    if (!os::seek_descriptor(file->fd, file->last_line_start)) return false;
    file->block_offset = file->last_line_start;
    file->block_begin = file->block_end = 0;
  }
  file->last_line_start = -1;
  --file->line_number;
  return true;
}

bool UnitTable::write_line(int unit, std::string_view text) {
  OpenFile* file = find(unit);
  if (!file || file->action != FileAction::kWrite) return false;
  errno = 0;
  if (file->follows_messages) {
    note_line(*file, text, text.find(kErrorWord) != std::string_view::npos, console_.line_count());
  }
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file->stream) != text.size())
    return note_write(*file, false);
  return note_write(*file, std::fputc('\n', file->stream) != EOF);
}

bool UnitTable::write_text(int unit, std::string_view text) {
  OpenFile* file = find(unit);
  if (!file || file->action != FileAction::kWrite) return false;
  errno = 0;
  if (file->follows_messages) note_lines(*file, text, console_.line_count());
  return note_write(*file, text.empty() || std::fwrite(text.data(), 1, text.size(),
                                                       file->stream) == text.size());
}

void UnitTable::flush(int unit) {
  OpenFile* file = find(unit);
  if (!file || !file->stream) return;
  errno = 0;
  note_write(*file, std::fflush(file->stream) == 0);
}

void UnitTable::follow_messages(int unit) {
  if (OpenFile* file = find(unit)) file->follows_messages = true;
}

WrittenMessage UnitTable::last_message(int unit) const {
  const OpenFile* file = find(unit);
  if (file == nullptr) return {};
  const bool error_since_console =
      file->error.first_line != 0 && file->error.console_lines == console_.line_count();
  return error_since_console ? file->error : file->paragraph;
}

int UnitTable::write_error(int unit) const {
  const OpenFile* file = find(unit);
  return file != nullptr ? file->write_error : 0;
}

int UnitTable::holding_file(const std::string& name) const {
  os::FileIdentity identity;
  if (!os::path_identity(name, identity)) return -1;
  for (int unit = 0; unit <= kMaxUnit; ++unit) {
    OpenFile* file = units_[unit].get();
    if (file && file->identity == identity) return unit;
  }
  return -1;
}

const std::string* UnitTable::file_opened_before(const std::string& name) const {
  os::FileIdentity identity;
  if (!os::path_identity(name, identity)) return nullptr;
  auto found = opened_files_.find(identity);
  return found == opened_files_.end() ? nullptr : &found->second;
}

bool read_regular_file(const std::string& path, std::string& contents) {
  int error = 0;
  const int fd = open_regular_file(path, error);
  if (fd < 0) return false;
  os::FileFacts facts;
  const bool ok = os::descriptor_facts(fd, facts);
  std::size_t done = 0;
  if (ok) {
    contents.resize(static_cast<std::size_t>(facts.size));
    while (done < contents.size()) {
      const long n = os::read_descriptor(fd, contents.data() + done, contents.size() - done);
      if (n <= 0) break;  // the file shrank: keep what was there
      done += static_cast<std::size_t>(n);
    }
    contents.resize(done);
  }
  os::close_descriptor(fd);
  return ok;
}

void UnitTable::forget_opened_files() {
  opened_files_.clear();
  read_files_.clear();
}

bool file_exists(const std::string& name) {
  return !name.empty() && os::entry_kind(name) != os::EntryKind::kNone;
}

bool file_delete(const std::string& name) { return os::remove_file(name); }

int file_remove_if_present(const std::string& name) { return os::remove_file_if_present(name); }

std::string system_error_text(int error) { return std::strerror(error); }

std::string open_failure_text(int status) {
  switch (status) {
    case kOpenBadUnit:
      return "no such unit number";
    case kOpenUnitInUse:
      return "the unit is in use";
    case kOpenNotRegular:
      return "not a regular file";
    case kOpenControlChar:
      return "the name holds a control character";
    default:
      return system_error_text(status);
  }
}

}  // namespace kalvorin
