// Looks for the runners' signal files that skip the file system while a
// watched directory has not changed.
#include "parallel/signal_looks.h"

#include <string_view>

#include "platform/env.h"

namespace kalvorin {
namespace {

// Changes the watcher cannot report are found at least this often.
constexpr double kFullLookSeconds = 1.0;

// An entry's position k picks its two bits in absent_, so the list can grow only while 2 * k + 1
// stays below the width of unsigned.
constexpr const char* kLookedFor[] = {kResultFile, kRunnerStoppedFile, kRunnerFailedFile,
                                      kRunnerReadyFile};
constexpr std::size_t kFileCount = sizeof kLookedFor / sizeof kLookedFor[0];

}  // namespace

SignalLooks::SignalLooks(Env& env, const std::vector<RunnerRow>& runners)
    : env_(env),
      runners_(runners),
      watcher_(env.dir_watcher()),
      watched_(runners.size(), 0),
      absent_(runners.size(), 0) {
  if (watcher_ == nullptr) return;
  for (std::size_t i = 0; i < runners.size(); ++i) {
    watched_[i] = watcher_->add(runners[i].path("")) ? 1 : 0;
  }
  last_full_look_ = env_.monotonic_seconds();
}

// Names are compared by content, not by pointer. For kRunnerStoppedFile, k = 1: exists gets 1 << 2
// = 4 and inquire 1 << 3 = 8, so neither look answers for the other.
unsigned SignalLooks::bit_of(const char* file, bool inquiry) {
  for (std::size_t k = 0; k < kFileCount; ++k) {
    if (std::string_view(file) == kLookedFor[k]) return 1U << (2 * k + (inquiry ? 1 : 0));
  }
  // A zero bit fails the absence test and changes nothing when stored in absent_.
  return 0;  // another file: never kept
}

void SignalLooks::forget_all() {
  absent_.assign(absent_.size(), 0);
  last_full_look_ = env_.monotonic_seconds();
}

void SignalLooks::refresh() {
  if (watcher_ == nullptr) return;
  // Taken before the time test, so that a full look does not leave these changes for the next
  // round.
  const bool lost = watcher_->take_changes(changed_);
  if (lost || env_.monotonic_seconds() - last_full_look_ >= kFullLookSeconds) {
    forget_all();
    return;
  }
  for (std::size_t i = 0; i < absent_.size() && i < changed_.size(); ++i) {
    if (changed_[i] != 0) absent_[i] = 0;
  }
}

FileInquiry SignalLooks::inquire(std::size_t i, const char* file) {
  const unsigned bit = bit_of(file, true);
  if ((absent_[i] & bit) != 0) return FileInquiry::kAbsent;
  const FileInquiry answer = env_.inquire(runners_[i].path(file));
  // Only a definite absence is kept: kFailed is asked again, and so is an unwatched directory,
  // since no report would clear its bit.
  if (answer == FileInquiry::kAbsent && watched_[i] != 0) absent_[i] |= bit;
  return answer;
}

bool SignalLooks::exists(std::size_t i, const char* file) {
  const unsigned bit = bit_of(file, false);
  if ((absent_[i] & bit) != 0) return false;
  const bool answer = env_.file_exists(runners_[i].path(file));
  if (!answer && watched_[i] != 0) absent_[i] |= bit;
  return answer;
}

}  // namespace kalvorin
