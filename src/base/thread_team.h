// A team of threads kept for a whole computation of many short steps (a
// matrix reduction makes thousands), so that a step costs a wake-up rather
// than a thread start. Each step calls one function on every member at once;
// members must touch disjoint data, and the step ends when all have returned.
#ifndef KALVORIN_BASE_THREAD_TEAM_H_
#define KALVORIN_BASE_THREAD_TEAM_H_

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/thread_pool.h"

namespace kalvorin {

class ThreadTeam {
 public:
  // Up to MEMBERS members, the caller's thread being member 0. A thread that
  // cannot be started only makes the team smaller.
  explicit ThreadTeam(unsigned members = hardware_threads());
  ~ThreadTeam();
  ThreadTeam(const ThreadTeam&) = delete;
  ThreadTeam& operator=(const ThreadTeam&) = delete;

  unsigned size() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // Calls STEP(member) for every member 0 .. size() - 1 and returns when all
  // have. An exception from a member is rethrown here after the others end.
  void run(const std::function<void(unsigned)>& step);

 private:
  void serve(unsigned member);
  void finish(std::exception_ptr error);

  std::vector<std::thread> workers_;
  const std::function<void(unsigned)>* step_ = nullptr;
  std::atomic<unsigned> generation_{0};  // one more for each step (and for the end)
  std::atomic<unsigned> pending_{0};     // workers still in the current step
  bool ending_ = false;
  std::mutex error_mutex_;
  std::exception_ptr error_;
};

// The half-open range [first, last) of COUNT items that member M of a team of
// SIZE takes: contiguous ranges, as equal as can be.
struct IndexRange {
  std::size_t first = 0;
  std::size_t last = 0;
};
IndexRange member_range(std::size_t count, unsigned member, unsigned size);

}  // namespace kalvorin

#endif  // KALVORIN_BASE_THREAD_TEAM_H_
