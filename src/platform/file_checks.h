// File operations for files that someone else may have planted: a new file
// created where a link, a pipe or an old file stood, an inquiry that tells
// a failed look from a missing file, and a check on who may write into a
// directory. The reader is common code; the rest has a definition for each
// system in platform/posix/file_checks.cpp and platform/windows/file_checks.cpp.
#ifndef KALVORIN_PLATFORM_FILE_CHECKS_H_
#define KALVORIN_PLATFORM_FILE_CHECKS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kalvorin {

// Removes whatever entry has the name PATH (a link itself, never its
// target) and creates a new empty regular file there for writing, refusing
// to follow a link or to wait on a device. The descriptor (close-on-exec),
// or -1 with errno set.
int open_fresh_file(const std::string& path);

// A file read piece by piece, so that a huge one is never held whole.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Appends up to COUNT further bytes to OUT: the number appended, 0 at
  // the end of the file, -1 on a read error.
  virtual long read_more(std::string& out, std::size_t count) = 0;
};

// A file written piece by piece.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // False when the bytes could not all be written.
  virtual bool write(std::string_view data) = 0;
};

// A regular file of the file system read piece by piece.
class RegularFileReader final : public FileReader {
 public:
  explicit RegularFileReader(const std::string& path);
  ~RegularFileReader();
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;

  // False when PATH is no regular file that could be opened.
  bool opened() const { return fd_ >= 0; }
  long read_more(std::string& out, std::size_t count) override;

 private:
  int fd_ = -1;
};

// A file of the file system written through its descriptor, which it owns:
// one write call for each piece, nothing held back.
class DescriptorWriter final : public FileWriter {
 public:
  explicit DescriptorWriter(int fd) : fd_(fd) {}
  ~DescriptorWriter() override;
  DescriptorWriter(const DescriptorWriter&) = delete;
  DescriptorWriter& operator=(const DescriptorWriter&) = delete;

  bool write(std::string_view data) override;

 private:
  int fd_;
};

enum class FileInquiry { kAbsent, kPresent, kFailed };

// Whether PATH exists. kFailed when the file system cannot tell: the
// directory that should hold PATH is gone or cannot be searched, or an I/O
// error.
FileInquiry inquire_file(const std::string& path);

// True when DIRECTORY exists and group or others may write into it.
bool writable_by_others(const std::string& directory);

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_FILE_CHECKS_H_
