// Runs killed at random moments and resumed from their run journal give the
// same "_su" file as a run that was never interrupted; a journal of another
// problem is set aside and every run is made.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "e2e_util.h"
#include "runner_processes.h"

extern char** environ;

namespace kalvorin::testing {
namespace {

// Six parameters of a model that is not linear in them, by forward and
// central differences: 9 model runs in the sensitivity job.
Problem resumable_problem() {
  Problem p;
  p.options = "BEGIN OPTIONS\n  RESUME = yes\nEND OPTIONS\n";
  p.commands = "BEGIN MODEL_COMMAND_LINES\n  COMMAND='sh model.sh'\nEND MODEL_COMMAND_LINES\n";
  p.parameters =
      "BEGIN PARAMETER_DATA\n"
      "  PARAMNAME=a STARTVALUE=1.5 ADJUSTABLE=yes\n"
      "  PARAMNAME=b STARTVALUE=2.5 ADJUSTABLE=yes ISENMETHOD=2\n"
      "  PARAMNAME=c STARTVALUE=0.7 ADJUSTABLE=yes\n"
      "  PARAMNAME=d STARTVALUE=3.1 ADJUSTABLE=yes ISENMETHOD=2\n"
      "  PARAMNAME=e STARTVALUE=1.1 ADJUSTABLE=yes\n"
      "  PARAMNAME=f STARTVALUE=0.2 ADJUSTABLE=yes ISENMETHOD=2\n"
      "END PARAMETER_DATA\n";
  p.observations =
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=o1 OBSVALUE=1 STATISTIC=0.5 STATFLAG=SD\n"
      "  OBSNAME=o2 OBSVALUE=2 STATISTIC=0.5 STATFLAG=SD\n"
      "  OBSNAME=o3 OBSVALUE=3 STATISTIC=0.5 STATFLAG=SD\n"
      "END OBSERVATION_DATA\n";
  p.template_text = "vtf @\n@a        @ @b        @ @c        @ @d        @ @e        @ @f        @\n";
  p.instruction_text = "vif @\nl1 !o1! !o2! !o3!\n";
  p.model_output_text = "";
  p.other_files = {
      {"model.sh",
       "#!/bin/sh\nawk '{ printf \"%.17g %.17g %.17g\\n\", $1*$2 + exp($3), $4*$4/$5 - $6,"
       " sin($1) + $2*$6*$3 }' m.in > m.out\n"}};
  return p;
}

// Starts kalvorin on main.in in a process group of its own, without a console.
pid_t start_kalvorin() {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  const std::string command = std::string("exec '") + KALVORIN_EXE + "' main.in >/dev/null 2>&1";
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  posix_spawn(&pid, "/bin/sh", nullptr, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// Kills kalvorin and every model process it started.
void kill_group(pid_t pid) {
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The model commands of the group die with it; give the kernel a moment.
  for (int i = 0; i < 100 && kill(-pid, 0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void kill_and_resume(int* resumed_with_runs);

TEST(ResumeRun, KilledAtRandomMomentsAndResumedGivesTheSameSensitivities) {
  TempDir dir;
  const Problem problem = resumable_problem();
  problem.write();
  const ProgramRun whole = run_kalvorin("main.in");
  ASSERT_EQ(whole.exit_status, 0) << whole.output;
  EXPECT_FALSE(std::filesystem::exists("run1.journal"));  // deleted at the normal end

  int resumed_with_runs = 0;
  kill_and_resume(&resumed_with_runs);
  // A kill that lands before the first record leaves an empty journal.
  EXPECT_GT(resumed_with_runs, 5);
}

// Microseconds since BEGIN.
long since(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               begin)
      .count();
}

// Waits for the journal to appear (the model runs start then), for at most
// ten seconds; false when it did not.
bool journal_started() {
  for (int i = 0; i < 10000; ++i) {
    if (std::filesystem::exists("run1.journal")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Kills the program at a random moment while it makes its model runs, 20
// times, and resumes it each time; the "_su" file must be that of a whole
// run every time.
void kill_and_resume(int* resumed_with_runs) {
  // A whole run, which gives the reference and how long its runs take.
  const pid_t first = start_kalvorin();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(journal_started());
  // The runs last from the journal's start to its deletion at the end.
  const auto runs_begin = std::chrono::steady_clock::now();
  while (std::filesystem::exists("run1.journal") && since(runs_begin) < 60000000)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  const long span_us = since(runs_begin);
  int status = 0;
  while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string reference = read_file("run1._su");
  ASSERT_FALSE(reference.empty());

  std::mt19937 random(20261222);
  std::uniform_int_distribution<long> moment(0, span_us);
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    std::filesystem::remove("run1._su");
    const pid_t pid = start_kalvorin();
    ASSERT_GT(pid, 0);
    const bool started = journal_started();
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill_group(pid);
    ASSERT_TRUE(started);
    const ProgramRun resumed = run_kalvorin("main.in");
    ASSERT_EQ(resumed.exit_status, 0) << resumed.output << resumed.console;
    EXPECT_EQ(read_file("run1._su"), reference);
    if (resumed.output.find(" Resuming from the run journal \"run1.journal\"") != std::string::npos)
      ++*resumed_with_runs;
    EXPECT_FALSE(std::filesystem::exists("run1.journal"));
  }
}

// Runner directories r1 and r2 (the owner's alone) with the model files
// and MODEL as model.sh, each with a runner started in it.
void start_two_runners(RunnerProcesses& runners, const std::string& model) {
  for (const char* name : {"r1", "r2"}) {
    std::filesystem::create_directory(name);
    std::filesystem::permissions(name, std::filesystem::perms::owner_all);
    for (const char* file : {"m.tpl", "m.ins"})
      std::filesystem::copy_file(file, std::string(name) + "/" + file);
    write_file(std::string(name) + "/model.sh", model);
    ASSERT_GT(runners.start(name, std::string(name) + ".log"), 0);
  }
}

// The parallel blocks for r1 and r2 with RUNTIME seconds each; the runners
// reset at the end of every program run.
std::string two_runner_blocks(double runtime) {
  const std::string row = " " + std::to_string(runtime) + "\n";
  return "BEGIN PARALLEL_CONTROL\n  PARALLEL=yes OPERATINGSYSTEM=unix AUTOSTOPRUNNERS=no\n"
         "END PARALLEL_CONTROL\n"
         "BEGIN PARALLEL_RUNNERS TABLE\n  NROW=2 NCOL=3 COLUMNLABELS\n  RUNNERNAME RUNNERDIR RUNTIME\n"
         "  r1 r1/" + row + "  r2 r2/" + row + "END PARALLEL_RUNNERS\n";
}

// The same on two runners that outlive every program run (they reset at its
// end). The runners return values with 16 significant digits, so the
// reference is a whole parallel run.
TEST(ResumeRun, ParallelRunsKilledAndResumedGiveTheSameSensitivities) {
  TempDir dir;
  Problem problem = resumable_problem();
  problem.write();
  RunnerProcesses runners;
  start_two_runners(runners, read_file("model.sh"));
  problem.model_output_files += two_runner_blocks(1.0);
  problem.write();
  int resumed_with_runs = 0;
  kill_and_resume(&resumed_with_runs);
  EXPECT_GT(resumed_with_runs, 5);
}

// A job killed in the middle of a parallel batch keeps, in its journal,
// every run the dispatcher had read: resuming remakes at most the runs the
// two runners had in hand.
TEST(ResumeRun, ParallelBatchKilledMidwayRemakesOnlyTheRunsInFlight) {
  TempDir dir;
  Problem problem = resumable_problem();
  problem.write();
  RunnerProcesses runners;
  // Each run takes a while and is counted once made.
  start_two_runners(runners, "#!/bin/sh\nsleep 0.2\n" + problem.other_files[0].second.substr(10) +
                                 "echo run >> ../runs.log\n");
  problem.model_output_files += two_runner_blocks(5.0);
  problem.write();
  // The runners return 16 significant digits: the reference is a whole
  // parallel run.
  const ProgramRun whole = run_kalvorin("main.in");
  ASSERT_EQ(whole.exit_status, 0) << whole.output;
  const std::string reference = read_file("run1._su");
  write_file("runs.log", "");
  const pid_t pid = start_kalvorin();
  ASSERT_GT(pid, 0);
  // The forward run and five of the nine sensitivity runs are made.
  for (int i = 0; i < 30000 && read_lines("runs.log").size() < 6; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill_group(pid);
  const std::size_t made = read_lines("runs.log").size();
  ASSERT_GE(made, 6u);
  ASSERT_LE(made, 10u);
  // The runners end what they had in hand before the job is resumed.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const std::size_t before_resume = read_lines("runs.log").size();
  const ProgramRun resumed = run_kalvorin("main.in");
  ASSERT_EQ(resumed.exit_status, 0) << resumed.output;
  EXPECT_EQ(read_file("run1._su"), reference);
  const std::size_t remade = read_lines("runs.log").size() - before_resume;
  // Of the 10 runs, MADE were made before the kill, and all but at most one
  // per runner had been read and journaled.
  EXPECT_LE(remade, 10 - made + 2) << resumed.output;
  EXPECT_NE(resumed.output.find(" Resuming from the run journal \"run1.journal\""),
            std::string::npos)
      << resumed.output;
}

// An 8 GB journal (a sparse file) is read piece by piece within an address
// space of 1 GB: it is set aside and the job goes on with every run.
TEST(ResumeRun, AHugeJournalIsSetAsideWithinABoundedAddressSpace) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer needs an unbounded address space";
  struct Case {
    const char* head;
    const char* warning;
  };
  for (const Case c : {Case{"KALVORIN RUN JOURNAL 1\n", "\" is damaged."},
                       Case{"", "\" is not a run journal."}}) {
    TempDir dir;
    const Problem problem = resumable_problem();
    problem.write();
    const ProgramRun whole = run_kalvorin("main.in");
    ASSERT_EQ(whole.exit_status, 0) << whole.output;
    const std::string reference = read_file("run1._su");
    const std::uintmax_t huge = std::uintmax_t{8} << 30;
    write_file("run1.journal", c.head);
    std::filesystem::resize_file("run1.journal", huge);
    const ProcessResult run =
        run_process("ulimit -v 1048576 && exec timeout 120 '" + std::string(KALVORIN_EXE) +
                    "' main.in");
    ASSERT_EQ(run.exit_status, 0) << run.output;
    EXPECT_NE(read_file("KALVORIN.out").find(c.warning), std::string::npos) << c.warning;
    EXPECT_EQ(read_file("run1._su"), reference);
    EXPECT_EQ(std::filesystem::file_size("run1.journal.unused"), huge);
  }
}

TEST(ResumeRun, RunsOfTheJournalAreNotMadeAgainAndAreCounted) {
  TempDir dir;
  Problem problem = resumable_problem();
  problem.write();
  // A run that stops on its last sensitivity run leaves the journal behind:
  // the model fails once the sixth parameter is perturbed down.
  write_file("model.sh", "#!/bin/sh\necho run >> runs.log\n" +
                             problem.other_files[0].second.substr(10) +
                             "awk '$6 < 0.2 { exit 1 }' m.in || rm m.out\n");
  const ProgramRun stopped = run_kalvorin("main.in");
  ASSERT_EQ(stopped.exit_status, 1) << stopped.output;
  ASSERT_TRUE(std::filesystem::exists("run1.journal"));
  EXPECT_EQ(read_lines("runs.log").size(), 10u);  // the forward run and nine perturbed runs

  write_file("runs.log", "");
  write_file("model.sh", "#!/bin/sh\necho run >> runs.log\n" + problem.other_files[0].second.substr(10));
  const ProgramRun resumed = run_kalvorin("main.in");
  ASSERT_EQ(resumed.exit_status, 0) << resumed.output;
  EXPECT_EQ(read_lines("runs.log").size(), 1u);  // only the run that failed
  EXPECT_NE(resumed.output.find("\n Resuming from the run journal \"run1.journal\": 9 finished"
                                " model run(s) found.\n"),
            std::string::npos)
      << resumed.output;
  EXPECT_NE(resumed.output.find("\n 1 of the 1 model run(s) of this job were taken from the run"
                                " journal \"run1.journal\"\n"),
            std::string::npos)
      << resumed.output;
  EXPECT_NE(resumed.output.find("\n 8 of the 9 model run(s) of this job were taken from the run"
                                " journal \"run1.journal\"\n"),
            std::string::npos)
      << resumed.output;
}

TEST(ResumeRun, AJournalOfAnotherProblemIsSetAsideAndEveryRunIsMade) {
  TempDir dir;
  Problem problem = resumable_problem();
  problem.write();
  write_file("model.sh", "#!/bin/sh\nexit 1\n");  // every run fails after the journal started
  ASSERT_EQ(run_kalvorin("main.in").exit_status, 1);
  write_file("run1.journal.keep", read_file("run1.journal"));
  // Resuming works on the same problem; a changed template makes another one.
  problem.write();
  write_file("m.tpl", problem.template_text + "# changed\n");
  write_file("m.ins", problem.instruction_text);
  const ProgramRun run = run_kalvorin("main.in");
  ASSERT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find(" WARNING: The run journal \"run1.journal\" belongs to another problem"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(read_file("run1.journal.unused"), read_file("run1.journal.keep"));
}

// A journal that cannot be written (here on a full device) costs the run
// nothing but one warning.
TEST(ResumeRun, AJournalThatCannotBeWrittenIsGivenUpWithOneWarning) {
  TempDir dir;
  Problem problem = resumable_problem();
  problem.options.clear();  // a journal is written without RESUME too
  problem.write();
  const ProgramRun whole = run_kalvorin("main.in");
  ASSERT_EQ(whole.exit_status, 0);
  const std::string su = read_file("run1._su");
  // A directory where the journal goes: no file can be made there.
  std::filesystem::create_directory("run1.journal");
  const ProgramRun run = run_kalvorin("main.in");
  ASSERT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(read_file("run1._su"), su);
  const std::string warning =
      " WARNING: The run journal \"run1.journal\" cannot be written; the run goes on without it.";
  const std::size_t first = run.output.find(warning);
  EXPECT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(warning, first + 1), std::string::npos) << run.output;
  EXPECT_NE(run.console.find(warning), std::string::npos) << run.console;

  // Resuming from a device is refused without reading it: it is no journal.
  problem = resumable_problem();
  problem.write();
  std::filesystem::remove("run1.journal");
  std::filesystem::create_symlink("/dev/zero", "run1.journal");
  const ProgramRun resumed = run_kalvorin("main.in");
  ASSERT_EQ(resumed.exit_status, 0) << resumed.output;
  EXPECT_NE(resumed.output.find(" WARNING: \"run1.journal\" is not a run journal."),
            std::string::npos)
      << resumed.output;
  EXPECT_EQ(read_file("run1._su"), su);
}

// A link planted where the journal goes, with and without RESUME: the link
// is replaced by the journal itself and its target stays as it was.
TEST(ResumeRun, AJournalLinkIsReplacedAndItsTargetKept) {
  for (const bool resume : {false, true}) {
    TempDir dir;
    Problem problem = resumable_problem();
    if (!resume) problem.options.clear();
    problem.write();
    write_file("elsewhere.txt", "not to be touched\n");
    std::filesystem::create_symlink(std::filesystem::absolute("elsewhere.txt"), "run1.journal");
    // The second run gives junk, which stops the job and keeps the journal.
    problem.other_files[0].second =
        "#!/bin/sh\n[ -f ran_once ] && { echo junk > m.out; exit 0; }\ntouch ran_once\n" +
        problem.other_files[0].second.substr(std::string("#!/bin/sh\n").size());
    problem.write();
    const ProgramRun run = run_kalvorin("main.in");
    EXPECT_NE(run.exit_status, 0);
    EXPECT_EQ(read_file("elsewhere.txt"), "not to be touched\n") << (resume ? "RESUME" : "");
    EXPECT_FALSE(std::filesystem::is_symlink("run1.journal"));
    EXPECT_EQ(read_file("run1.journal").substr(0, 23), "KALVORIN RUN JOURNAL 1\n");
  }
}

}  // namespace
}  // namespace kalvorin::testing
