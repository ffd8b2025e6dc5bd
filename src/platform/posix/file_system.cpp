// The file system calls on POSIX systems.
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kalvorin::os {
namespace {

// An inode number is unique only within its device, so the pair is needed to tell whether two
// names lead to one file.
FileIdentity identity_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

// stat follows links, so a link to a directory is kDirectory and a dangling link is kNone. Any
// other stat failure, such as a parent that may not be searched, is kNone too.
EntryKind entry_kind(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return EntryKind::kNone;
  if (S_ISDIR(info.st_mode)) return EntryKind::kDirectory;
  return S_ISREG(info.st_mode) ? EntryKind::kRegular : EntryKind::kOther;
}

bool path_identity(const std::string& path, FileIdentity& identity) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  identity = identity_of(info);
  return true;
}

// canonical needs the whole path to exist; with the error code passed in, a missing part gives an
// empty string instead of an exception.
std::string resolved_path(const std::string& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  return error ? std::string() : resolved.string();
}

int open_regular_for_reading(const std::string& path, int not_regular, int& error) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here. The kind is checked on
  // the descriptor, so the file checked is the file opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno ? errno : EIO;
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // INFO starts zeroed, so a failed fstat is not taken for a directory and reports NOT_REGULAR.
    error = S_ISDIR(info.st_mode) ? EISDIR : not_regular;
    ::close(fd);
    return -1;
  }
  // The flag was only for the open; the caller gets a descriptor in blocking mode.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// May return fewer bytes than SIZE; 0 is the end of the file and -1 an error other than an
// interrupted call.
long read_descriptor(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

bool write_descriptor(int fd, std::string_view data) {
  // write may take only part: of 10 bytes with 4 taken, the next round offers the remaining 6.
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool seek_descriptor(int fd, std::int64_t offset) {
  return lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool descriptor_facts(int fd, FileFacts& facts) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  facts.identity = identity_of(info);
  facts.regular = S_ISREG(info.st_mode);
  facts.directory = S_ISDIR(info.st_mode);
  facts.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  return true;
}

void close_descriptor(int fd) { ::close(fd); }

// Takes over FD: the stream owns it on success, and it is closed here on failure, so the caller
// must not close it either way.
std::FILE* write_stream_of(int fd, int& error) {
  std::FILE* stream = fdopen(fd, "w");
  if (!stream) {
    error = errno ? errno : EIO;
    ::close(fd);
  }
  return stream;
}

std::FILE* open_write_stream(const std::string& path, bool in_place, int& error) {
  errno = 0;
  std::FILE* stream = nullptr;
  if (in_place) {
    // Without O_TRUNC: the file keeps its blocks until it is cut.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = errno ? errno : EIO;
      return nullptr;
    }
    return write_stream_of(fd, error);
  }
  // "e": the model commands we start must not inherit our open files.
  stream = std::fopen(path.c_str(), "we");
  if (!stream) error = errno ? errno : EIO;
  return stream;
}

bool stream_facts(std::FILE* stream, FileFacts& facts) { return descriptor_facts(fileno(stream), facts); }

// Flushed first, so that buffered bytes reach the file before its length is set. With 40 bytes
// written over an old file of 100, the last 60 go.
bool cut_stream_here(std::FILE* stream) {
  return std::fflush(stream) == 0 && ftruncate(fileno(stream), ftello(stream)) == 0;
}

bool create_empty_file(const std::string& path, int& error) {
  std::FILE* created = std::fopen(path.c_str(), "w");
  if (!created) {
    error = errno ? errno : EIO;
    return false;
  }
  std::fclose(created);
  return true;
}

// The pattern has no directory, so the file is made in the working directory and PATH is relative
// to it. mkstemp replaces the X's in the array, which therefore must be writable.
bool create_scratch_file(std::string& path, int& error) {
  char pattern[] = "kalvorin_scratch_XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) {
    error = errno ? errno : EIO;
    return false;
  }
  ::close(fd);
  path = pattern;
  return true;
}

// Without O_CREAT a missing file fails. A LENGTH beyond the end extends the file with zero bytes,
// as ftruncate does.
int open_for_appending_at(const std::string& path, std::int64_t length) {
  // Never through a link planted in its place.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  if (ftruncate(fd, static_cast<off_t>(length)) == 0 && lseek(fd, 0, SEEK_END) >= 0) return fd;
  ::close(fd);
  return -1;
}

int create_for_writing(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool remove_file(const std::string& path) { return std::remove(path.c_str()) == 0; }

// Returns 0 when nothing is left to remove, which covers an empty path and a missing file, else
// the errno of unlink.
int remove_file_if_present(const std::string& path) {
  if (path.empty() || unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
  return errno;
}

// An existing TO is replaced in one step, but both names must be on the same file system.
bool rename_replacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace kalvorin::os
