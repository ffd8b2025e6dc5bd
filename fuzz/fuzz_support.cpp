// The shared part of the fuzz targets.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/run_settings.h"
#include "base/stop.h"
#include "input/words.h"
#include "platform/env.h"
#include "platform/units.h"

namespace kalvorin::fuzz {

namespace {

std::string g_directory;
// The fuzzer calls the target once for each input, so what a run owns is
// kept here between the calls; each input gets a context of its own.
SystemEnv g_system;
std::unique_ptr<RunContext> g_context;

void remove_directory() {
  std::error_code ignored;
  // Steps out of the directory before deleting it; the error codes keep a failure from throwing
  // during exit.
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(g_directory, ignored);
}

// Every file an input names is looked for here, so the readers never see the
// files of the directory the fuzzer was started in.
void enter_private_directory() {
  if (!g_directory.empty()) return;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "kalvorin_fuzz_XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern afterwards holds the real path.
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  g_directory = pattern;
  std::filesystem::current_path(g_directory);
  std::atexit(remove_directory);
}

}  // namespace

void start_input() {
  enter_private_directory();
  g_context = std::make_unique<RunContext>(g_system);
  RunContext& ctx = *g_context;
  ctx.VERBOSE = 5;
  if (ctx.units.open(IOUT, kOutputFile, FileStatus::kReplace, FileAction::kWrite) != 0) {
    std::perror(kOutputFile);
    std::abort();
  }
}

RunContext& input_context() {
  require(g_context != nullptr, "an input read before start_input");
  return *g_context;
}

void write_input(const std::string& name, std::string_view data) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) {
    std::perror(name.c_str());
    std::abort();
  }
}

// Catches StopRequest alone; any other exception passes through to the caller.
bool run_reader(const std::function<void()>& reader) {
  try {
    reader();
  } catch (const StopRequest&) {
    return false;
  }
  return true;
}

std::vector<std::string_view> split_files(std::string_view data, std::size_t parts) {
  constexpr std::string_view kSeparator = "\n~~~~\n";
  std::vector<std::string_view> files;
  // A separator on the very first line stands without a line before it.
  if (data.substr(0, kSeparator.size() - 1) == kSeparator.substr(1)) {
    files.emplace_back();
    data.remove_prefix(kSeparator.size() - 1);
  }
  // Cuts at most parts - 1 times, so further separators stay in the last part. Each cut keeps the
  // newline before the separator: "a\n~~~~\nb" in two parts gives "a\n" and "b".
  while (files.size() + 1 < parts) {
    std::size_t at = data.find(kSeparator);
    if (at == std::string_view::npos) break;
    files.push_back(data.substr(0, at + 1));
    data.remove_prefix(at + kSeparator.size());
  }
  files.push_back(data);
  // Pads with empty views, so callers may index every part they asked for. The views point into
  // the caller's data, which must outlive them.
  files.resize(parts);
  return files;
}

std::vector<std::string> read_lines(const std::string& name) {
  RunContext& ctx = input_context();
  int unit = UTL_FREEUNIT(ctx, 11, kMaxUnit);
  require(unit > 0 && ctx.units.open(unit, name, FileStatus::kOld, FileAction::kRead) == 0,
          "cannot open a file the reader wrote");
  std::vector<std::string> lines;
  std::string_view line;
  while (ctx.units.read_line_view(unit, line, kModelLineLength) == ReadStatus::kOk)
    lines.emplace_back(line);
  ctx.units.close(unit);
  return lines;
}

void require(bool rule, const char* message) {
  if (rule) return;
  std::fprintf(stderr, "kalvorin fuzz: rule broken: %s\n", message);
  // Aborts instead of throwing, so run_reader cannot mistake a broken rule for a normal stop.
  std::abort();
}

}  // namespace kalvorin::fuzz
