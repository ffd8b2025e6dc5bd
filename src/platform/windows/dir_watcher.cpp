// No directory watcher on Windows yet: the runner directories are polled.
#include "platform/dir_watcher.h"

namespace kalvorin {

std::unique_ptr<DirWatcher> make_dir_watcher() { return nullptr; }

}  // namespace kalvorin
