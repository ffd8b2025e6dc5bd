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

TEST(ResumeRun, KilledAtRandomMomentsAndResumedGivesTheSameSensitivities) {
  TempDir dir;
  const Problem problem = resumable_problem();
  problem.write();
  const ProgramRun reference = run_kalvorin("main.in");
  ASSERT_EQ(reference.exit_status, 0) << reference.output;
  const std::string su = read_file("run1._su");
  ASSERT_FALSE(su.empty());
  EXPECT_FALSE(std::filesystem::exists("run1.journal"));  // deleted at the normal end

  // How long a whole run takes, to spread the kills over it.
  const auto begin = std::chrono::steady_clock::now();
  run_kalvorin("main.in");
  const long span_us = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - begin)
                           .count();
  std::mt19937 random(20261222);
  std::uniform_int_distribution<long> moment(0, span_us);
  int resumed_with_runs = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    std::filesystem::remove("run1._su");
    const pid_t pid = start_kalvorin();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill_group(pid);
    const ProgramRun resumed = run_kalvorin("main.in");
    ASSERT_EQ(resumed.exit_status, 0) << resumed.output;
    EXPECT_EQ(read_file("run1._su"), su);
    if (resumed.output.find(" Resuming from the run journal \"run1.journal\"") != std::string::npos)
      ++resumed_with_runs;
    EXPECT_FALSE(std::filesystem::exists("run1.journal"));
  }
  // Most kills land while runs are being made, after the journal started.
  EXPECT_GT(resumed_with_runs, 5);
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

}  // namespace
}  // namespace kalvorin::testing
