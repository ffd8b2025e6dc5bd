// The team waits on atomics (futexes on Linux): a step wakes every worker by
// a new generation number, and the last worker to end wakes the caller.
#include "base/thread_team.h"

#include <algorithm>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kalvorin {
namespace {

// Steps of a reduction follow one another within microseconds: a waiting
// thread first watches the value for about that long before it sleeps.
constexpr int kSpins = 200;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// Returns once VALUE differs from OLD.
void wait_for_change(const std::atomic<unsigned>& value, unsigned old) {
  for (int spin = 0; spin < kSpins; ++spin) {
    if (value.load(std::memory_order_acquire) != old) return;
    relax();
  }
  value.wait(old, std::memory_order_acquire);
}

}  // namespace

ThreadTeam::ThreadTeam(unsigned members) {
  if (members > 1) workers_.reserve(members - 1);
  for (unsigned m = 1; m < members; ++m) {
    try {
      workers_.emplace_back([this, m] { serve(m); });
    } catch (const std::system_error&) {
      break;  // the members started take the work
    }
  }
}

ThreadTeam::~ThreadTeam() {
  ending_ = true;
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ThreadTeam::finish(std::exception_ptr error) {
  std::lock_guard lock(error_mutex_);
  if (!error_) error_ = error;
}

void ThreadTeam::serve(unsigned member) {
  unsigned seen = 0;
  for (;;) {
    wait_for_change(generation_, seen);
    seen = generation_.load(std::memory_order_acquire);
    if (ending_) return;
    try {
      (*step_)(member);
    } catch (...) {
      finish(std::current_exception());
    }
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
  }
}

void ThreadTeam::run(const std::function<void(unsigned)>& step) {
  error_ = nullptr;
  if (!workers_.empty()) {
    step_ = &step;
    pending_.store(static_cast<unsigned>(workers_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
  }
  try {
    step(0);
  } catch (...) {
    finish(std::current_exception());
  }
  for (unsigned left; (left = pending_.load(std::memory_order_acquire)) != 0;) {
    wait_for_change(pending_, left);
  }
  if (error_) std::rethrow_exception(error_);
}

IndexRange member_range(std::size_t count, unsigned member, unsigned size) {
  const std::size_t base = count / size;
  const std::size_t extra = count % size;
  const std::size_t first = member * base + std::min<std::size_t>(member, extra);
  return {first, first + base + (member < extra ? 1 : 0)};
}

}  // namespace kalvorin
