// The file system calls of the run, one small function each. Every function
// here has two definitions of the same name: platform/posix/file_system.cpp
// and platform/windows/file_system.cpp; the build takes the one for its
// target. File names are UTF-8 on both (Windows gets them as UTF-16).
#ifndef KALVORIN_PLATFORM_FILE_SYSTEM_H_
#define KALVORIN_PLATFORM_FILE_SYSTEM_H_

#include <compare>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kalvorin::os {

// What stands at a name, links followed.
enum class EntryKind { kNone, kRegular, kDirectory, kOther };
EntryKind entry_kind(const std::string& path);

// The same for every name of one file (links, other paths to it).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// What an open file is.
struct FileFacts {
  FileIdentity identity;
  bool regular = false;    // a regular file, not a device or pipe
  bool directory = false;
  std::uint64_t size = 0;  // bytes, regular files only
};

// False when PATH names nothing that can be asked.
bool path_identity(const std::string& path, FileIdentity& identity);

// The absolute path of an existing file, links followed; empty when it
// cannot be resolved.
std::string resolved_path(const std::string& path);

// Opens PATH to read, without waiting for a pipe's writer, and keeps it only
// when it is a regular file. The descriptor is not inherited by the
// commands the run starts. -1 with ERROR set on failure: the system's error
// number, EISDIR for a directory, NOT_REGULAR for anything else that is no
// regular file.
int open_regular_for_reading(const std::string& path, int not_regular, int& error);
// Bytes read into BUFFER (0 at the end of the file), or -1 on an error.
long read_descriptor(int fd, char* buffer, std::size_t size);
bool write_descriptor(int fd, std::string_view data);
bool seek_descriptor(int fd, std::int64_t offset);
bool descriptor_facts(int fd, FileFacts& facts);
void close_descriptor(int fd);

// A stream to write PATH, created when missing, never inherited by the
// commands the run starts. Its bytes reach the file as written (no line-end
// translation). IN_PLACE keeps the old contents to be written over (cut
// with cut_stream_here); otherwise the file starts empty. nullptr with
// ERROR set on failure.
std::FILE* open_write_stream(const std::string& path, bool in_place, int& error);
bool stream_facts(std::FILE* stream, FileFacts& facts);
// A stream that owns the descriptor FD, open to write (the bytes as
// written); nullptr with ERROR set, and FD closed, on failure.
std::FILE* write_stream_of(int fd, int& error);
// A stream to write a new file in place of whatever had the name PATH (a
// link is removed, never written through; a pipe is never waited on).
// nullptr with ERROR set on failure.
std::FILE* open_fresh_write_stream(const std::string& path, int& error);
// Ends the stream's file at its current position.
bool cut_stream_here(std::FILE* stream);

// Creates PATH empty (or empties it); false with ERROR set on failure.
bool create_empty_file(const std::string& path, int& error);
// Creates a new empty file of a name no other file has, in the working
// directory; PATH receives the name. False with ERROR set on failure.
bool create_scratch_file(std::string& path, int& error);

// An existing file opened to write (a link in its place is refused), cut to
// LENGTH bytes and positioned at its end; -1 on failure.
int open_for_appending_at(const std::string& path, std::int64_t length);
// PATH created or emptied, opened to write; -1 on failure.
int create_for_writing(const std::string& path);

bool remove_file(const std::string& path);
// Deletes the file PATH when there is one (never a directory): 0 when it is
// gone or was never there, otherwise the error number.
int remove_file_if_present(const std::string& path);
// Renames FROM to TO, replacing TO.
bool rename_replacing(const std::string& from, const std::string& to);

}  // namespace kalvorin::os

#endif  // KALVORIN_PLATFORM_FILE_SYSTEM_H_
