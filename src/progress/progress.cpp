// The progress line: formatting, the rate limit and the console hook.
#include "progress/progress.h"

#include <cmath>
#include <utility>

#include "input/number_format.h"
#include "platform/console.h"
#include "platform/env.h"

namespace kalvorin {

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
  if (state.runs_done > 0 && state.runs_done <= state.runs_total) {
    double left = state.elapsed_seconds / state.runs_done * (state.runs_total - state.runs_done);
    line += "  " + format_duration(std::round(left)) + " left";
  }
  if (state.runners_busy >= 0)
    line += "  " + std::to_string(state.runners_busy) + " busy, " +
            std::to_string(state.runners_idle) + " idle";
  return line;
}

ProgressLine::ProgressLine(bool enabled, Writer write)
    : enabled_(enabled), write_(std::move(write)) {}

void ProgressLine::job_started(std::string_view job, int total_runs) {
  if (!enabled_) return;
  in_job_ = true;
  state_ = ProgressState{};
  state_.job = job;
  state_.runs_total = total_runs;
  job_start_ = env().monotonic_seconds();
  draw(job_start_);
}

void ProgressLine::run_finished() {
  if (!enabled_ || !in_job_) return;
  ++state_.runs_done;
  changed();
}

void ProgressLine::tick() {
  if (!enabled_ || !in_job_) return;
  draw(env().monotonic_seconds());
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
  if (shown_ == 0) return;
  write_("\r" + std::string(shown_, ' ') + "\r");
  shown_ = 0;
}

void ProgressLine::changed() {
  double now = env().monotonic_seconds();
  if (now - last_draw_ >= kProgressInterval) draw(now);
}

void ProgressLine::draw(double now) {
  state_.elapsed_seconds = now - job_start_;
  std::string text = "\r" + format_progress(state_);
  std::size_t width = text.size() - 1;
  // Blanks over what is left of a longer line before it.
  if (width < shown_) text.append(shown_ - width, ' ');
  write_(text);
  shown_ = width;
  last_draw_ = now;
}

namespace {
ProgressLine& silent_line() {
  static ProgressLine line(false, [](std::string_view) {});
  return line;
}

ProgressLine* g_line = nullptr;

void clear_before_console_line() { progress().clear(); }
}  // namespace

ProgressLine& progress() { return g_line != nullptr ? *g_line : silent_line(); }

void set_progress(ProgressLine* line) {
  g_line = line;
  console_set_before_line(line != nullptr ? clear_before_console_line : nullptr);
}

void progress_begin() {
  static ProgressLine terminal(console_error_is_terminal(), console_write_status);
  set_progress(&terminal);
}

}  // namespace kalvorin
