/*
 * Gives tests a scratch directory, small-file helpers and ways to collect what a command or the
 * code under test prints. Some helpers write under fixed relative names such as .stdin and
 * main.in, so a TempDir made beforehand keeps those files in its own directory and removes them
 * with it. Output is gathered through a child's pipe, through unit 10 directed to a file, or by
 * capturing stdout.
 */
#include "test_util.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/run_settings.h"
#include "base/stop.h"
#include "dependents/dependent_tables.h"
#include "dx/dx_files.h"
#include "model/model_commands.h"
#include "model/model_interface.h"
#include "parallel/dispatcher_state.h"
#include "parallel/runner.h"
#include "platform/console.h"
#include "platform/units.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kalvorin_test_XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Leaves the directory before deleting it; the error_code overloads report failure without
  // throwing out of a destructor.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

void write_file(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Empty fields in the middle are kept but one after a final comma is not: "a,,b" gives three
// fields, "a,b," gives two, and an empty line gives none.
std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  return fields;
}

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ProcessResult run_process(const std::string& command, const std::string& input) {
  write_file(".stdin", input);
  // The parentheses make both redirections cover the whole command, even one such as "a; b".
  std::string full = "(" + command + ") < .stdin 2>&1";
  ProcessResult result;
  std::FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  int status = pclose(pipe);
  // pclose returns an encoded wait status; a shell ended by a signal has no exit code and gives
  // -1, as does a failed popen.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::remove(".stdin");
  return result;
}

std::string mask_clock_lines(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.find("Run end date and time") != std::string::npos ||
        line.find("Elapsed run time:") != std::string::npos) {
      for (char& c : line)
        if (c >= '0' && c <= '9') c = '#';
      // The hour has no leading zero: " #:" and "##:" mask alike.
      std::size_t hour = line.find(" #:");
      if (hour != std::string::npos && line.find("Run end date") != std::string::npos)
        line[hour] = '#';
    }
    // Each line gets a newline, even a last one that had none in the input.
    out += line + "\n";
  }
  return out;
}

void open_main_input(RunContext& ctx, const std::string& text) {
  // Written first because kOld expects an existing file.
  write_file("main.in", text);
  if (ctx.units.open(IN, "main.in", FileStatus::kOld, FileAction::kRead) != 0)
    throw std::runtime_error("cannot open main.in");
}


}  // namespace kalvorin::testing

namespace kalvorin::testing {

CapturedOutput::CapturedOutput(UnitTable& units, const std::string& path)
    : units_(units), path_(path) {
  units.close(10);
  units.open(10, path_, FileStatus::kReplace, FileAction::kWrite);
}

CapturedOutput::~CapturedOutput() { units_.close(10); }

std::string CapturedOutput::text() {
  units_.close(10);
  return read_file(path_);
}

}  // namespace kalvorin::testing

namespace kalvorin::testing {
void make_directory(const std::string& path) { std::filesystem::create_directories(path); }

std::string console_of_stop(const std::function<void()>& action) {
  ::testing::internal::CaptureStdout();
  bool stopped = false;
  try {
    action();
  } catch (const StopRequest&) {
    stopped = true;
  }
  // Pushes text still in stdio's buffer into the capture before it ends.
  std::fflush(stdout);
  std::string out = ::testing::internal::GetCapturedStdout();
  // A non-fatal check, made after capture ends, so the caller still receives the output.
  EXPECT_TRUE(stopped);
  return out;
}
}  // namespace kalvorin::testing
