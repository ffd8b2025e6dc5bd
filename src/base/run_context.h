// The state of one run: its settings, its pending error text, its open
// files and console, and the operating system it works through. main (and
// the runner's main) makes one and passes it down; two runs in one process
// share nothing.
#ifndef KALVORIN_BASE_RUN_CONTEXT_H_
#define KALVORIN_BASE_RUN_CONTEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/env.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {

// The name that starts every diagnostic line: "kalvorin" unless the runner's
// (or the importer's) main has chosen its own.
inline constexpr std::string_view kMainProgramTag = "kalvorin";
inline constexpr std::string_view kRunnerProgramTag = "kalvorin-runner";

class RunContext {
 public:
  explicit RunContext(Env& env) : env_(&env) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // Output level 0-5, set from the OPTIONS block.
  int VERBOSE = 3;
  // Pending error message; blank when there is none.
  std::string ERROR_TEXT;
  // The pause in seconds between two looks at a signal file.
  double WAIT = 0.001;

  Console console;
  UnitTable units{console};  // after the console, which it reports to

  std::string_view diagnostic_tag = kMainProgramTag;
  // Set just before the final stop, so that main exits with 0.
  bool normal_termination = false;
  // The program's arguments, its name first.
  std::vector<std::string> arguments;

  // The operating system, or a test's double in its place.
  Env& env() const { return *env_; }
  void set_env(Env& env) { env_ = &env; }

 private:
  Env* env_;
};

// Writes TEXT as one line to unit IUNIT when it is above 0, otherwise to the
// console. False when the write failed.
inline bool write_line(RunContext& ctx, int iunit, std::string_view text) {
  return write_line(ctx.units, iunit, text);
}

}  // namespace kalvorin

#endif  // KALVORIN_BASE_RUN_CONTEXT_H_
