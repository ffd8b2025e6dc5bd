/*
 * Runs one callable on a thread of its own, or on the caller's when none can be started, and keeps
 * what it threw until wait() hands it over.
 */
#include "base/background_task.h"

#include <system_error>
#include <utility>

namespace kalvorin {

BackgroundTask::BackgroundTask(std::function<void()> work) : work_(std::move(work)) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    run();
  }
}

BackgroundTask::~BackgroundTask() {
  if (thread_.joinable()) thread_.join();
}

void BackgroundTask::run() {
  try {
    work_();
  } catch (...) {
    failure_ = std::current_exception();
  }
  // What the work holds goes with it, on its own thread.
  work_ = nullptr;
}

void BackgroundTask::wait() {
  if (thread_.joinable()) thread_.join();
  // The exchange empties failure_ before the throw, so a later wait() returns normally.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace kalvorin
