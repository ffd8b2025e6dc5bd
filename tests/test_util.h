// Shared fixtures for the unit and end-to-end tests: a temporary directory,
// small files, running a program and capturing its output.
#ifndef KALVORIN_TESTS_TEST_UTIL_H_
#define KALVORIN_TESTS_TEST_UTIL_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_context.h"
#include "model/model_interface.h"
#include "platform/env.h"
#include "platform/units.h"

namespace kalvorin::testing {

// True in a build with the address sanitizer, whose shadow memory needs an
// unbounded address space: tests that bound the address space to show a
// memory bound are skipped there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A fresh directory that the test works in; removed with its contents on
// destruction. The process's working directory is changed to it and back.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Path of `name` inside the directory.
  std::string file(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};

void write_file(const std::string& path, const std::string& contents);
std::string read_file(const std::string& path);
std::vector<std::string> read_lines(const std::string& path);
// The fields of a CSV line that quotes none.
std::vector<std::string> csv_fields(const std::string& line);

struct ProcessResult {
  int exit_status = -1;
  std::string output;  // standard output and standard error together
};

// Runs `command` through /bin/sh in the current directory, with `input` on
// its standard input.
ProcessResult run_process(const std::string& command, const std::string& input = "");

// Replaces the digits of the run-end date and elapsed-time lines by '#', so
// that outputs of different runs compare equal.
std::string mask_clock_lines(const std::string& text);

// Writes TEXT as "main.in" and opens it as the main input file (unit 9) of
// CTX.
void open_main_input(RunContext& ctx, const std::string& text);

// A run context of its own on the system's environment, for a test.
struct TestContext {
  SystemEnv system;
  RunContext ctx{system};
};

// A test fixture with a run context of its own, CTX, made fresh for each
// test and closed (every unit) at its end.
class ContextTest : public ::testing::Test {
 protected:
  // Replaces CTX by a fresh context, every unit of the old one closed; for
  // the cases of a table that each need a clean start.
  void renew_context() { context_.emplace(system_); }

  SystemEnv system_;

 private:
  std::optional<RunContext> context_{std::in_place, system_};

 protected:
  // Made again in the same place by renew_context, so it stays valid.
  RunContext& ctx = *context_;
};


}  // namespace kalvorin::testing

namespace kalvorin::testing {

// Opens `path` as the main output file on unit 10 of UNITS (the unit table
// of a test's own run context), and returns what was written to it once the
// test closes it.
class CapturedOutput {
 public:
  explicit CapturedOutput(UnitTable& units, const std::string& path = "captured.out");
  ~CapturedOutput();
  // Closes the unit and returns the whole text written.
  std::string text();

 private:
  UnitTable& units_;
  std::string path_;
};

}  // namespace kalvorin::testing

namespace kalvorin::testing {
void make_directory(const std::string& path);

// The console output of ACTION, which must stop the run (a failure of the
// test otherwise).
std::string console_of_stop(const std::function<void()>& action);
}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_TEST_UTIL_H_
