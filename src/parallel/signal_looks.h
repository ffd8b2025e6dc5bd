// The dispatcher's looks for the signal files that runners make (a result,
// a stop, a failure, an announcement), with the answers "not there" kept
// while nothing changes in a runner's directory. Without a directory
// watcher, or for a directory it cannot watch, every look asks the file
// system, as a plain poll does.
#ifndef KALVORIN_PARALLEL_SIGNAL_LOOKS_H_
#define KALVORIN_PARALLEL_SIGNAL_LOOKS_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "parallel/dispatcher_state.h"
#include "platform/dir_watcher.h"
#include "platform/env.h"
#include "platform/file_checks.h"

namespace kalvorin {

class SignalLooks {
 public:
  // Watches the directories of RUNNERS (kept by reference, in this order)
  // when ENV, which every look asks and which outlives this value, offers a
  // watcher.
  SignalLooks(Env& env, const std::vector<RunnerRow>& runners);

  // Forgets the answers of the directories that changed since the last
  // call; all of them after lost events, and at least once a second for
  // changes that the system does not report (network file systems).
  // Called before every round of looks.
  void refresh();

  // The environment's inquire and file_exists of FILE in runner I's directory.
  FileInquiry inquire(std::size_t i, const char* file);
  bool exists(std::size_t i, const char* file);

 private:
  // One bit per file and kind of look.
  static unsigned bit_of(const char* file, bool inquiry);
  void forget_all();

  Env& env_;
  const std::vector<RunnerRow>& runners_;
  std::unique_ptr<DirWatcher> watcher_;
  std::vector<char> watched_;
  std::vector<unsigned> absent_;  // the looks answered "not there" since the last change
  std::vector<char> changed_;
  double last_full_look_ = 0.0;
};

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_SIGNAL_LOOKS_H_
