// The piecewise reader and writer of files and the fresh write stream, on
// either system's calls.
#include "platform/file_checks.h"

#include <cerrno>

#include "platform/file_system.h"

namespace kalvorin {

RegularFileReader::RegularFileReader(const std::string& path) {
  int error = 0;
  // Any refusal (a directory, a device, a pipe) leaves the reader unopened.
  fd_ = os::open_regular_for_reading(path, -1, error);
}

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) os::close_descriptor(fd_);
}

long RegularFileReader::read_more(std::string& out, std::size_t count) {
  if (fd_ < 0) return -1;
  const std::size_t held = out.size();
  out.resize(held + count);
  const long got = os::read_descriptor(fd_, out.data() + held, count);
  out.resize(held + (got > 0 ? static_cast<std::size_t>(got) : 0));
  return got;
}

DescriptorWriter::~DescriptorWriter() {
  if (fd_ >= 0) os::close_descriptor(fd_);
}

bool DescriptorWriter::write(std::string_view data) { return os::write_descriptor(fd_, data); }

}  // namespace kalvorin

namespace kalvorin::os {

std::FILE* open_fresh_write_stream(const std::string& path, int& error) {
  const int fd = open_fresh_file(path);
  if (fd < 0) {
    error = errno ? errno : EIO;
    return nullptr;
  }
  return write_stream_of(fd, error);
}

}  // namespace kalvorin::os
