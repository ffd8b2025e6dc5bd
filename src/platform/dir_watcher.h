// Changes in a set of directories as the system reports them, so that a
// loop that polls files there can skip the directories where nothing
// happened. Two definitions of make_dir_watcher: platform/posix/
// dir_watcher.cpp and platform/windows/dir_watcher.cpp.
#ifndef KALVORIN_PLATFORM_DIR_WATCHER_H_
#define KALVORIN_PLATFORM_DIR_WATCHER_H_

#include <memory>
#include <string>
#include <vector>

namespace kalvorin {

class DirWatcher {
 public:
  virtual ~DirWatcher() = default;
  // Starts watching DIRECTORY, which gets the next index (from 0); false
  // when it cannot be watched (missing, or on a file system where changes
  // made elsewhere go unseen), and then it counts as changed at every look.
  virtual bool add(const std::string& directory) = 0;
  // Sets CHANGED[i] (one flag per directory added) for every directory with
  // an entry made, removed, renamed or given other permissions since the
  // last call (writes into a file are no change), and for
  // every directory no longer watched (removed, moved away). True when the
  // system lost events (a full queue): every directory counts as changed.
  virtual bool take_changes(std::vector<char>& changed) = 0;
  // Waits until a change is there for take_changes, or MILLISECONDS have
  // passed; true when one is. Changes already there end the wait at once.
  virtual bool wait_for_change(long milliseconds) = 0;
};

// The system's watcher; nullptr where there is none.
std::unique_ptr<DirWatcher> make_dir_watcher();

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_DIR_WATCHER_H_
