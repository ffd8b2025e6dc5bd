// Two jobs in one working folder: the second stops at once, with exit
// status 1 and one line on standard error, and touches no file; a job that
// was killed leaves a lock file that does not block the next job.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "control_loop_fixture.h"

namespace kalvorin::testing {
namespace {

namespace fs = std::filesystem;

const std::string kExe = std::string("'") + KALVORIN_EXE + "' main.in";

// Every file of the current folder with its contents.
std::map<std::string, std::string> folder_contents() {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    files[entry.path().filename().string()] = read_file(entry.path().string());
  }
  return files;
}

// Each of the three runs takes a while, so that two jobs overlap.
Problem slow_problem(const std::string& delay) {
  Problem p = model_problem({"p + q", "p + 2*q", "p + 3*q"}, kLinearParameters);
  const std::string shebang = "#!/bin/sh\n";
  p.other_files[0].second.insert(shebang.size(), "sleep " + delay + "\n");
  return p;
}

TEST(WorkingFolderLock, AJobFindingTheLockHeldStopsAndTouchesNoFile) {
  TempDir dir;
  slow_problem("0").write();
  // Another process holds the lock, as a running job would.
  const int held = open("KALVORIN.lock", O_RDONLY | O_CREAT, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const auto before = folder_contents();
  const ProcessResult run = run_process(kExe + " 2>err.txt");
  const std::string err = read_file("err.txt");
  fs::remove("err.txt");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(folder_contents(), before);
  EXPECT_FALSE(fs::exists("KALVORIN.out"));
  const std::string folder = fs::current_path().string();
  EXPECT_EQ(err, "kalvorin: error: another job is running in folder \"" + folder +
                     "\" (it holds the lock file \"KALVORIN.lock\"); this one stops without "
                     "touching any file\n");
  close(held);
  // Let go, the folder is free again; the lock file goes with the job.
  const ProcessResult free_run = run_process(kExe);
  EXPECT_EQ(free_run.exit_status, 0) << free_run.output;
  EXPECT_FALSE(fs::exists("KALVORIN.lock"));
}

TEST(WorkingFolderLock, OfTwoJobsStartedTogetherOneRunsAndTheOtherStops) {
  TempDir dir;
  slow_problem("0.2").write();
  ASSERT_EQ(run_process(kExe).exit_status, 0);
  const std::string su = read_file("run1._su");
  const std::string output = mask_clock_lines(read_file("KALVORIN.out"));
  ASSERT_FALSE(su.empty());
  fs::remove("run1._su");
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    run_process("(" + kExe + " >a.txt 2>&1; echo $? >a.rc) & (" + kExe +
                " >b.txt 2>&1; echo $? >b.rc) & wait");
    const std::string a = read_file("a.rc"), b = read_file("b.rc");
    EXPECT_TRUE((a == "0\n" && b == "1\n") || (a == "1\n" && b == "0\n")) << a << b;
    const std::string stopped = read_file(a == "1\n" ? "a.txt" : "b.txt");
    EXPECT_EQ(stopped.rfind("kalvorin: error: another job is running in folder", 0), 0u) << stopped;
    EXPECT_EQ(read_file("run1._su"), su);
    EXPECT_EQ(mask_clock_lines(read_file("KALVORIN.out")), output);
    EXPECT_FALSE(fs::exists("KALVORIN.lock"));
    fs::remove("run1._su");
  }
}

TEST(WorkingFolderLock, ALockLeftByAKilledJobDoesNotBlockTheNext) {
  TempDir dir;
  Problem p = slow_problem("0");
  p.write();
  // The model announces itself and waits: the job is killed meanwhile.
  write_file("model.sh", "#!/bin/sh\ntouch started\nsleep 1\n");
  run_process(kExe +
              " >/dev/null 2>&1 & job=$!; "
              // A job that ends without starting the model ends the wait too.
              "while [ ! -e started ] && kill -0 $job 2>/dev/null; do sleep 0.02; done; "
              "kill -KILL $job; wait $job");
  EXPECT_TRUE(fs::exists("KALVORIN.lock"));
  write_file("model.sh", p.other_files[0].second);
  const ProcessResult run = run_process(kExe);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_TRUE(fs::exists("run1._su"));
  EXPECT_FALSE(fs::exists("KALVORIN.lock"));
}

}  // namespace
}  // namespace kalvorin::testing
