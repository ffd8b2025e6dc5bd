// The progress line: formatting, the rate limit and the console hook.
#include "progress/progress.h"

#include <cmath>
#include <utility>

#include "input/number_format.h"

namespace kalvorin {

// Turns job events into a status line that is rewritten in place. Events update the stored state,
// and changed() passes it to draw() only when the rate limit allows, while job starts and ticks
// draw directly. draw() records the width it wrote, which clear() and the next draw use to blank
// old text. When a console is given, its hook calls clear() before each of its lines.
std::string format_duration(double seconds) {
  long long whole = seconds > 0 ? static_cast<long long>(seconds) : 0;
  long long hours = whole / 3600;
  long long minutes = whole / 60 % 60;
  std::string text =
      hours > 0 ? std::to_string(hours) + ":" + edit_I(minutes, 2, 2) : std::to_string(minutes);
  return text + ":" + edit_I(whole % 60, 2, 2);
}

std::string format_progress(const ProgressState& state) {
  std::string line = " " + state.job + "  " + std::to_string(state.runs_done) + "/" +
                     std::to_string(state.runs_total) + " runs  " +
                     format_duration(state.elapsed_seconds) + " elapsed";
  // Keeps the division away from zero runs, and gives no estimate when more runs are reported than
  // planned, which would make it negative.
  if (state.runs_done > 0 && state.runs_done <= state.runs_total) {
    double left = state.elapsed_seconds / state.runs_done * (state.runs_total - state.runs_done);
    // format_duration cuts fractions off, so the estimate is rounded first: 10 s for 3 of 5 runs
    // leaves 6.67 s, shown as 0:07.
    line += "  " + format_duration(std::round(left)) + " left";
  }
  if (state.runners_busy >= 0)
    line += "  " + std::to_string(state.runners_busy) + " busy, " +
            std::to_string(state.runners_idle) + " idle";
  return line;
}

ProgressLine::ProgressLine(Env& env, bool enabled, Writer write, Console* console)
    : env_(env), enabled_(enabled), write_(std::move(write)), console_(console) {
  // The hook holds this object's address, so the destructor has to remove it before the console
  // writes another line.
  if (console_ != nullptr) console_->set_before_line([this] { clear(); });
}

ProgressLine::~ProgressLine() {
  if (console_ != nullptr) console_->set_before_line(nullptr);
}

void ProgressLine::job_started(std::string_view job, int total_runs) {
  if (!enabled_) return;
  in_job_ = true;
  // A fresh state drops the last job's run count and sets the runner counts back to -1, which
  // hides them.
  state_ = ProgressState{};
  state_.job = job;
  state_.runs_total = total_runs;
  job_start_ = env_.monotonic_seconds();
  draw(job_start_);
}

void ProgressLine::run_finished() {
  if (!enabled_ || !in_job_) return;
  ++state_.runs_done;
  changed();
}

void ProgressLine::tick() {
  if (!enabled_ || !in_job_) return;
  draw(env_.monotonic_seconds());
}

void ProgressLine::runners(int busy, int idle) {
  if (!enabled_ || !in_job_) return;
  state_.runners_busy = busy;
  state_.runners_idle = idle;
  changed();
}

void ProgressLine::job_finished() {
  clear();
  in_job_ = false;
}

void ProgressLine::clear() {
  // Several console lines in a row cause one clear, because shown_ stays 0 until the next draw.
  if (shown_ == 0) return;
  write_("\r" + std::string(shown_, ' ') + "\r");
  shown_ = 0;
}

void ProgressLine::changed() {
  double now = env_.monotonic_seconds();
  // A skipped change is not lost: it is already in state_ and shows with the next draw.
  if (now - last_draw_ >= kProgressInterval) draw(now);
}

void ProgressLine::draw(double now) {
  state_.elapsed_seconds = now - job_start_;
  std::string text = "\r" + format_progress(state_);
  // The leading carriage return takes up no column.
  std::size_t width = text.size() - 1;
  // Blanks over what is left of a longer line before it.
  if (width < shown_) text.append(shown_ - width, ' ');
  write_(text);
  // The padding blanks are left out of the width, since nothing visible remains under them.
  shown_ = width;
  last_draw_ = now;
}

ProgressLine terminal_progress_line(Env& env, Console& console) {
  // The class cannot be copied, so the line is built directly in the caller's object and the
  // address held by the hook stays right. The console must outlive the line.
  return ProgressLine(
      env, console.error_is_terminal(),
      [&console](std::string_view text) { console.write_status(text); }, &console);
}

}  // namespace kalvorin
