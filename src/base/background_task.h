// One piece of work done on a thread of its own while the caller goes on,
// for work whose result nothing observes before the caller waits for it
// (memory set up or handed back beside the reading of input or a model
// run). The work must touch nothing the caller uses until then.
#ifndef KALVORIN_BASE_BACKGROUND_TASK_H_
#define KALVORIN_BASE_BACKGROUND_TASK_H_

#include <exception>
#include <functional>
#include <thread>

namespace kalvorin {

class BackgroundTask {
 public:
  BackgroundTask() = default;
  // Starts WORK; when no thread can be started it is done at once, here.
  explicit BackgroundTask(std::function<void()> work);
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;
  // Waits for the work (its failure, if any, is then dropped).
  ~BackgroundTask();

  // Returns once the work is done, rethrowing what it threw. Waiting again
  // returns at once.
  void wait();

 private:
  void run();

  std::function<void()> work_;  // released by the thread that does it
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once the members above exist
};

}  // namespace kalvorin

#endif  // KALVORIN_BASE_BACKGROUND_TASK_H_
