// The file system calls on Windows. Files are opened with every sharing
// mode, so that another process may read, rename or delete a file this one
// has open, as on POSIX, and through C runtime descriptors without line-end
// translation, so that the bytes are those the program writes on POSIX.
#include "platform/file_system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/windows/wide_text.h"

namespace kalvorin::os {
namespace {

// Opens, inspects, reads, writes, cuts, renames and deletes files named by UTF-8 paths, and hands
// them to callers as C runtime descriptors or streams. Paths are widened before they reach a Win32
// call. An open starts as a Win32 handle; descriptor_of then ties it to a descriptor, and
// write_stream_of may wrap that in a stream, with ownership moving along at each step, so only the
// outermost object may be closed. No state is kept between calls, and failures come back as return
// values, in some functions with an errno code in an out parameter.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle on PATH (not inherited by the commands the run starts), or
// INVALID_HANDLE_VALUE with ERROR set.
HANDLE open_handle(const std::string& path, DWORD access, DWORD disposition, DWORD flags, int& error) {
  std::wstring wide;
  if (!widen(path, wide)) {
    error = EINVAL;
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) error = errno_from_last_error();
  return handle;
}

// A C runtime descriptor that owns HANDLE, or -1 (the handle closed).
int descriptor_of(HANDLE handle, int flags) {
  // On success the descriptor owns the handle, and _close closes both. On failure the handle is
  // already closed here, so callers must not close it again.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  // The widening cast must come before the shift, since shifting a 32-bit value by 32 is
  // undefined. A high part of 2 and a low part of 5 give 2 * 4294967296 + 5 = 8589934597.
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::filesystem::path path_of(const std::string& text) {
  // The char8_t string makes the path constructor read the bytes as UTF-8; from a plain char
  // string it would use the active code page and garble other letters.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

EntryKind entry_kind(const std::string& path) {
  std::wstring wide;
  if (!widen(path, wide)) return EntryKind::kNone;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kNone;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::kDirectory;
  // Devices (NUL, CON, COM1) have attributes too: only a disk file is regular.
  int error = 0;
  // Access 0 asks for metadata only, so a file this process may not read can still be classified.
  HANDLE handle = open_handle(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, error);
  // The attributes were already read, so the entry exists; one that cannot be opened still counts
  // as a regular file.
  if (handle == INVALID_HANDLE_VALUE) return EntryKind::kRegular;
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return disk ? EntryKind::kRegular : EntryKind::kOther;
}

bool path_identity(const std::string& path, FileIdentity& identity) {
  int error = 0;
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory could not be opened. IDENTITY is written only
  // when true is returned.
  HANDLE handle = open_handle(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, error);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (known) identity = identity_of(info);
  return known;
}

// Canonicalising needs the path to exist, so a missing entry gives an empty string, as any other
// failure does.
std::string resolved_path(const std::string& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(path_of(path), error);
  if (error) return {};
  const std::u8string text = resolved.u8string();
  return std::string(text.begin(), text.end());
}

int open_regular_for_reading(const std::string& path, int not_regular, int& error) {
  // Opening a directory without backup semantics fails as access denied, so it is recognised first
  // to report EISDIR.
  if (entry_kind(path) == EntryKind::kDirectory) {
    error = EISDIR;
    return -1;
  }
  HANDLE handle = open_handle(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, error);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  // The type is asked of the open handle, so it describes what was really opened; a device or pipe
  // gets the caller's own code, NOT_REGULAR.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    error = not_regular;
    return -1;
  }
  const int fd = descriptor_of(handle, _O_RDONLY);
  if (fd < 0) error = EIO;
  return fd;
}

long read_descriptor(int fd, char* buffer, std::size_t size) {
  // One read of at most 1 GiB, which keeps the count within _read's int result. Fewer bytes than
  // SIZE may arrive, 0 means the end and -1 an error, so callers must loop to fill a larger
  // buffer.
  const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
  return _read(fd, buffer, chunk);
}

bool write_descriptor(int fd, std::string_view data) {
  while (!data.empty()) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(data.size(), 1u << 30));
    const int n = _write(fd, data.data(), chunk);
    if (n <= 0) return false;
    // A write may be partial, so the loop goes on from the first unwritten byte. With full writes,
    // 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool seek_descriptor(int fd, std::int64_t offset) { return _lseeki64(fd, offset, SEEK_SET) >= 0; }

bool descriptor_facts(int fd, FileFacts& facts) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return false;
  facts = FileFacts{};
  facts.regular = GetFileType(handle) == FILE_TYPE_DISK;
  // A pipe or console has no size or identity: the call succeeds with the other facts at their
  // defaults.
  if (!facts.regular) return true;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  facts.identity = identity_of(info);
  facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.regular = !facts.directory;
  facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return true;
}

void close_descriptor(int fd) { _close(fd); }

// Takes over FD: it belongs to the stream on success and is closed on failure.
std::FILE* write_stream_of(int fd, int& error) {
  std::FILE* stream = _fdopen(fd, "wb");
  if (!stream) {
    error = EIO;
    _close(fd);
  }
  return stream;
}

std::FILE* open_write_stream(const std::string& path, bool in_place, int& error) {
  // OPEN_ALWAYS keeps the bytes of an existing file, CREATE_ALWAYS empties it; both create a
  // missing one.
  HANDLE handle = open_handle(path, GENERIC_WRITE, in_place ? OPEN_ALWAYS : CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, error);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = descriptor_of(handle, _O_WRONLY);
  if (fd < 0) {
    error = EIO;
    return nullptr;
  }
  return write_stream_of(fd, error);
}

// Nothing is flushed here, so bytes still in the stream's buffer are not counted in the size.
bool stream_facts(std::FILE* stream, FileFacts& facts) { return descriptor_facts(_fileno(stream), facts); }

bool cut_stream_here(std::FILE* stream) {
  // Buffered bytes must reach the file before the cut, or a later flush would write them after it.
  // With 3 bytes written from the start of a 10-byte file, the file ends up 3 bytes long.
  if (std::fflush(stream) != 0) return false;
  const std::int64_t position = _ftelli64(stream);
  return position >= 0 && _chsize_s(_fileno(stream), position) == 0;
}

bool create_empty_file(const std::string& path, int& error) {
  HANDLE handle = open_handle(path, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, error);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

bool create_scratch_file(std::string& path, int& error) {
  // A name taken already (by this process in the same tick, say) fails to
  // be created and the next is tried, so nothing needs to be remembered.
  const unsigned seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    unsigned value = seed + 7919u * static_cast<unsigned>(attempt + 1);
    std::string name = "kalvorin_scratch_";
    // Six base-36 digits, lowest first: a value of 37 gives "110000".
    for (int i = 0; i < 6; ++i, value /= 36) name += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
    // CREATE_NEW checks and creates in one step, so two processes cannot both get the same name.
    HANDLE handle = open_handle(name, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, error);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
      path = name;
      return true;
    }
    // Only a taken name is worth another try. After 1000 of them ERROR is left at EEXIST.
    if (error != EEXIST) return false;
  }
  return false;
}

int open_for_appending_at(const std::string& path, std::int64_t length) {
  // Never through a link planted in the file's place.
  std::wstring wide;
  if (!widen(path, wide)) return -1;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return -1;
  int error = 0;
  HANDLE handle = open_handle(path, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, error);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int fd = descriptor_of(handle, _O_WRONLY);
  if (fd < 0) return -1;
  // The file is set to exactly LENGTH before the move to its end: 120 bytes with LENGTH 100 lose
  // the last 20, while 80 bytes are padded with zeros.
  if (_chsize_s(fd, length) == 0 && _lseeki64(fd, 0, SEEK_END) >= 0) return fd;
  _close(fd);
  return -1;
}

int create_for_writing(const std::string& path) {
  int error = 0;
  HANDLE handle = open_handle(path, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, error);
  return handle == INVALID_HANDLE_VALUE ? -1 : descriptor_of(handle, _O_WRONLY);
}

bool remove_file(const std::string& path) {
  std::wstring wide;
  return widen(path, wide) && DeleteFileW(wide.c_str()) != 0;
}

int remove_file_if_present(const std::string& path) {
  std::wstring wide;
  if (path.empty()) return 0;
  if (!widen(path, wide)) return EINVAL;
  if (DeleteFileW(wide.c_str()) != 0) return 0;
  const DWORD error = GetLastError();
  // A missing file or directory already is the wanted result, so it counts as success.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 0;
  return errno_from_last_error();
}

bool rename_replacing(const std::string& from, const std::string& to) {
  std::wstring wide_from;
  std::wstring wide_to;
  // Without MOVEFILE_COPY_ALLOWED, moving a file to another volume fails instead of becoming a
  // copy and delete.
  return widen(from, wide_from) && widen(to, wide_to) &&
         MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace kalvorin::os
