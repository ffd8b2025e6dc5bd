// The progress line: one line on standard error, rewritten in place while
// the model runs of a job go on, so that a user can tell a slow model from a
// hung one and see roughly when the job ends. It is drawn only when standard
// error is a terminal, and it takes itself off the terminal before every
// console line and at the end of a job, so it never mixes with the
// program's own lines.
#ifndef KALVORIN_PROGRESS_PROGRESS_H_
#define KALVORIN_PROGRESS_PROGRESS_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/env.h"

namespace kalvorin {

// What the line shows.
struct ProgressState {
  std::string job;  // FORWARD, SENSITIVITY, ...
  int runs_done = 0;
  int runs_total = 0;
  double elapsed_seconds = 0.0;  // since the job started
  // Runners of parallel runs; negative while the job has reported none.
  int runners_busy = -1;
  int runners_idle = -1;
};

// " SENSITIVITY  3/10 runs  0:12 elapsed  0:28 left  2 busy, 1 idle": the
// time left is the mean time of the runs finished so far times the runs
// still to make, and is left out until one run has finished.
std::string format_progress(const ProgressState& state);

// Whole seconds as "m:ss", or "h:mm:ss" from one hour on.
std::string format_duration(double seconds);

// Rewrites are at least this far apart, in seconds.
inline constexpr double kProgressInterval = 0.25;

class ProgressLine {
 public:
  using Writer = std::function<void(std::string_view)>;

  // A line that is not ENABLED writes nothing and reads no clock. WRITE puts
  // text on the terminal as it is; ENV gives the clock. Every line of
  // CONSOLE (when given) takes this one off the terminal first, until this
  // line is destroyed; a console has one such line at a time.
  ProgressLine(Env& env, bool enabled, Writer write, Console* console = nullptr);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Drawn at once: a job starts rarely, and its name tells what comes.
  void job_started(std::string_view job, int total_runs);
  void run_finished();
  // Redraws the line while a run goes on, so that its times move.
  void tick();
  // False for a line that writes nothing.
  bool enabled() const { return enabled_; }
  void runners(int busy, int idle);
  // Takes the line off the terminal; the next job starts a new one.
  void job_finished();
  // Takes the line off the terminal until the next change is drawn.
  void clear();

 private:
  // Draws the current state when the last rewrite is far enough back;
  // otherwise the change waits for the next call.
  void changed();
  void draw(double now);

  Env& env_;
  bool enabled_;
  Writer write_;
  Console* console_;
  bool in_job_ = false;
  ProgressState state_;
  double job_start_ = 0.0;
  double last_draw_ = 0.0;
  std::size_t shown_ = 0;  // columns the line covers on the terminal; 0 when off
};

// The program's line: on CONSOLE's standard error when that is a terminal
// (looked at once, here), taken off before every line of CONSOLE.
ProgressLine terminal_progress_line(Env& env, Console& console);

}  // namespace kalvorin

#endif  // KALVORIN_PROGRESS_PROGRESS_H_
