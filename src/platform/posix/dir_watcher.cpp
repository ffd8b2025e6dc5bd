// Directory changes on Linux through inotify, for directories on local file
// systems; elsewhere no watcher.
#include "platform/dir_watcher.h"

#include <cstdint>

#if defined(__linux__)
#include <poll.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>
#endif

namespace kalvorin {

#if defined(__linux__)
namespace {

// Whatever can change the answer of a file inquiry in the directory: names
// made, removed or moved, and permissions. Writes into a file are left out,
// so that a model writing its output makes no stream of events.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose every change is made through this kernel, so that
// inotify sees it. On any other (network and user-space file systems,
// where another machine's runner writes unseen) a directory is polled.
bool on_local_file_system(const std::string& directory) {
  static constexpr unsigned long kLocal[] = {
      0xEF53,      // ext2, ext3, ext4
      0x58465342,  // xfs
      0x9123683E,  // btrfs
      0x01021994,  // tmpfs
      0x858458F6,  // ramfs
      0x794C7630,  // overlayfs
      0x2FC12FC1,  // zfs
      0xF2F52010,  // f2fs
  };
  struct statfs info {};
  if (::statfs(directory.c_str(), &info) != 0) return false;
  const auto type = static_cast<unsigned long>(info.f_type);
  for (const unsigned long local : kLocal) {
    if (type == local) return true;
  }
  return false;
}

class InotifyWatcher final : public DirWatcher {
 public:
  explicit InotifyWatcher(int fd) : fd_(fd) {}
  ~InotifyWatcher() override { ::close(fd_); }
  InotifyWatcher(const InotifyWatcher&) = delete;
  InotifyWatcher& operator=(const InotifyWatcher&) = delete;

  bool add(const std::string& directory) override {
    const int index = static_cast<int>(lost_.size());
    const int wd =
        on_local_file_system(directory) ? ::inotify_add_watch(fd_, directory.c_str(), kEvents) : -1;
    lost_.push_back(wd < 0);
    // Two names of one directory share one watch.
    if (wd >= 0) indices_[wd].push_back(index);
    return wd >= 0;
  }

  bool take_changes(std::vector<char>& changed) override {
    changed.assign(lost_.size(), 0);
    bool overflow = false;
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        // EAGAIN: the queue is empty; anything else: trust nothing.
        if (errno != EAGAIN && errno != EWOULDBLOCK) overflow = true;
        break;
      }
      if (got == 0) break;
      for (ssize_t at = 0; at < got;) {
        struct inotify_event event {};
        std::memcpy(&event, buffer + at, sizeof event);
        at += static_cast<ssize_t>(sizeof event + event.len);
        if ((event.mask & IN_Q_OVERFLOW) != 0) overflow = true;
        const auto found = indices_.find(event.wd);
        if (found == indices_.end()) continue;
        // A directory removed or moved away is polled from now on.
        const bool gone = (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0;
        for (const int index : found->second) {
          changed[index] = 1;
          if (gone) lost_[index] = true;
        }
        if ((event.mask & IN_IGNORED) != 0) indices_.erase(found);
      }
    }
    for (std::size_t i = 0; i < lost_.size(); ++i) {
      if (lost_[i] || overflow) changed[i] = 1;
    }
    return overflow;
  }

  bool wait_for_change(long milliseconds) override {
    struct pollfd ready {
      fd_, POLLIN, 0
    };
    int got;
    do {
      got = ::poll(&ready, 1, static_cast<int>(milliseconds));
    } while (got < 0 && errno == EINTR);
    // A failed wait, like a directory polled rather than watched, may hide
    // a change: the caller looks again.
    bool lost = false;
    for (const bool gone : lost_) lost = lost || gone;
    return got != 0 || lost;
  }

 private:
  int fd_;
  std::vector<bool> lost_;
  std::unordered_map<int, std::vector<int>> indices_;
};

}  // namespace

std::unique_ptr<DirWatcher> make_dir_watcher() {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<InotifyWatcher>(fd);
}
#else
std::unique_ptr<DirWatcher> make_dir_watcher() { return nullptr; }
#endif

}  // namespace kalvorin
