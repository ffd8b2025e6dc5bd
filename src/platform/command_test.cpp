#include "platform/command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell_check.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using Ending = CommandStatus::Ending;
using testing::read_file;
using testing::write_file;

// Real commands, so that the statuses are the system's own wait statuses.
TEST(CommandTest, EndingsOfRealCommandsAreDecoded) {
  struct Case {
    const char* command;
    Ending ending;
    int number;
    bool failed;
    std::string described;
  };
  const Case cases[] = {
      {"true", Ending::kExited, 0, false, "exit status 0"},
      {"exit 3", Ending::kExited, 3, true, "exit status 3"},
      // The shell kills itself: no exit status at all.
      {"kill -TERM $$", Ending::kSignalled, SIGTERM, true, "signal 15 (Terminated)"},
      // A shell that outlives its model reports the model's signal this way.
      {"exit 137", Ending::kExited, 137, true,
       "exit status 137, as a shell reports signal 9 (Killed)"},
      {"exit 255", Ending::kExited, 255, true, "exit status 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandStatus status = run_command(c.command);
    EXPECT_EQ(status.ending, c.ending);
    EXPECT_EQ(status.number, c.number);
    EXPECT_TRUE(status.started());
    EXPECT_EQ(status.failed(), c.failed);
    EXPECT_EQ(describe_command_status(status), c.described);
  }
  const CommandStatus not_started{Ending::kNotStarted, 0};
  EXPECT_TRUE(not_started.failed());
  EXPECT_EQ(describe_command_status(not_started), "could not be started");
}

TEST(CommandTest, WaitingTicksOnlyWhileTheCommandRuns) {
  int ticks = 0;
  const auto tick = [&ticks] { ++ticks; };
  EXPECT_FALSE(run_command("exit 0", tick).failed());
  EXPECT_EQ(ticks, 0);
  // 2.5 s: ticks at about 1 s and 2 s, and the status still comes back.
  const CommandStatus status = run_command("sleep 2.5; exit 4", tick);
  EXPECT_EQ(status.number, 4);
  EXPECT_GE(ticks, 1);
  EXPECT_LE(ticks, 3);
}

// Only a line that the shell would take as one program with its words as
// the arguments is split; any shell syntax leaves the line to the shell.
TEST(CommandTest, OnlyPlainCommandLinesAreSplitIntoWords) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* command;
    Words words;
  };
  const Case cases[] = {
      {"model", {"model"}},
      {"./model.exe in.txt out.txt", {"./model.exe", "in.txt", "out.txt"}},
      {"  /opt/m-1/run\t-x  a=b  ", {"/opt/m-1/run", "-x", "a=b"}},
      {"sim +1,2 host:9 me@x 5% --flag=on", {"sim", "+1,2", "host:9", "me@x", "5%", "--flag=on"}},
      // Quotes, variables, wildcards, operators, redirections, comments.
      {"model 'a b'", {}},
      {"model \"a\"", {}},
      {"model a\\ b", {}},
      {"model $HOME", {}},
      {"model ${X}", {}},
      {"model `date`", {}},
      {"model *.txt", {}},
      {"model a?", {}},
      {"model [ab]", {}},
      {"model | tee log", {}},
      {"model > log", {}},
      {"model < in", {}},
      {"model; other", {}},
      {"model && other", {}},
      {"model &", {}},
      {"cd x && model", {}},
      {"(model)", {}},
      {"model # note", {}},
      {"~/model", {}},
      {"model {a,b}", {}},
      {"model !x", {}},
      {"model\nother", {}},
      // The shell's own commands and words, assignments, job names.
      {"cd x", {}},
      {"exit 3", {}},
      {"true", {}},
      {"echo hi", {}},
      {"kill 12", {}},
      {"test -f x", {}},
      {". ./setup", {}},
      {"exec model", {}},
      {"if", {}},
      {"A=1 model", {}},
      {"A=1", {}},
      {"%1", {}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(plain_command_words(c.command), c.words);
  }
}

// A plain line ends exactly as the same line run by the shell, which is the
// oracle: the line with its program word quoted goes through the shell.
class DirectStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    directory_ =
        std::filesystem::temp_directory_path() / (std::string("kalvorin_direct_") + info->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  struct Run {
    CommandStatus status;
    std::string out;
    std::string err;
  };
  Run run(const std::string& command) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const CommandStatus status = run_command(command, {}, &shell_);
    std::string out = ::testing::internal::GetCapturedStdout();
    return {status, out, ::testing::internal::GetCapturedStderr()};
  }
  // Runs "PROGRAM ARGUMENTS" directly and through the shell and expects the
  // same ending, streams and probe output; returns the direct run.
  Run expect_as_the_shell(const std::string& program, const std::string& arguments) {
    const std::string line = program + (arguments.empty() ? "" : " " + arguments);
    EXPECT_TRUE(command_starts_directly(line, shell_));
    EXPECT_FALSE(command_starts_directly("'" + program + "'", shell_));
    const Run direct = run(line);
    const std::string written = read_if_present(probe_output());
    std::filesystem::remove(probe_output());
    const Run shell = run("'" + program + "'" + (arguments.empty() ? "" : " " + arguments));
    EXPECT_EQ(direct.status.ending, shell.status.ending);
    EXPECT_EQ(direct.status.number, shell.status.number);
    EXPECT_EQ(direct.out, shell.out);
    EXPECT_EQ(direct.err, shell.err);
    EXPECT_EQ(written, read_if_present(probe_output()));
    return direct;
  }
  std::string probe_output() const { return (directory_ / "probe.txt").string(); }
  static std::string read_if_present(const std::string& path) {
    return std::filesystem::exists(path) ? read_file(path) : "<none>";
  }

  std::filesystem::path directory_;
  ShellCheck shell_;
};

TEST_F(DirectStartTest, ExitStatusesAndArgumentsAreTheShells) {
  const std::string probe = KALVORIN_PLATFORM_PROBE_EXE;
  EXPECT_EQ(expect_as_the_shell(probe, probe_output() + " 0 a b=c -d").status.number, 0);
  EXPECT_EQ(read_file(probe_output()), "a\nb=c\n-d\n");
  EXPECT_EQ(expect_as_the_shell(probe, probe_output() + " 3").status.number, 3);
}

// The shell waits for the program and reports its signal as 128 plus the
// number, naming it on standard error unless it is an interrupt or a pipe.
TEST_F(DirectStartTest, AProgramThatKillsItselfEndsAsUnderTheShell) {
  const std::string probe = KALVORIN_PLATFORM_PROBE_EXE;
  struct Case {
    int signal;
    const char* message;
  };
  const Case cases[] = {{SIGTERM, "Terminated\n"}, {SIGKILL, "Killed\n"}, {SIGPIPE, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    const Run direct = expect_as_the_shell(probe, probe_output() + " -" + std::to_string(c.signal));
    EXPECT_EQ(direct.status.ending, Ending::kExited);
    EXPECT_EQ(direct.status.number, 128 + c.signal);
    EXPECT_EQ(direct.err, c.message);
  }
}

TEST_F(DirectStartTest, ProgramsAreSearchedOnPathAsByTheShell) {
  EXPECT_EQ(expect_as_the_shell("expr", "20 + 22").out, "42\n");
  EXPECT_EQ(expect_as_the_shell("expr", "0 + 0").status.number, 1);
  // The environment as the shell passes it on, PWD set as the shell sets it.
  EXPECT_FALSE(expect_as_the_shell("printenv", "PATH").out.empty());
  EXPECT_FALSE(expect_as_the_shell("printenv", "PWD").out.empty());
}

// A model that dumps its whole environment sees the very bytes the shell
// would pass it, in the shell's order, whatever this process's environment
// holds and wherever it runs.
TEST_F(DirectStartTest, AModelSeesTheEnvironmentTheShellPassesOn) {
  struct Case {
    const char* what;
    const char* variable;  // set to VALUE, or taken away when VALUE is null
    const char* value;
    bool elsewhere;  // run in the test's own directory
    std::string holds;
    std::string lacks;  // empty: nothing to look for
  };
  const std::string here = std::filesystem::current_path().string();
  const std::string there = std::filesystem::canonical(directory_).string();
  // An entry ends in a NUL: "PWD=/" + NUL is PWD naming the root itself.
  auto entry = [](const std::string& text) { return text + '\0'; };
  const Case cases[] = {
      {"as it stands", nullptr, nullptr, false, "PATH=", ""},
      // Right after the first: the environment alone has not changed.
      {"another working directory", nullptr, nullptr, true, entry("PWD=" + there),
       entry("PWD=" + here)},
      {"PWD names another directory", "PWD", "/", false, entry("PWD=" + here), entry("PWD=/")},
      {"PWD is relative", "PWD", ".", false, entry("PWD=" + here), entry("PWD=.")},
      {"no PWD", "PWD", nullptr, false, entry("PWD=" + here), ""},
      {"a name no shell holds", "KALVORIN-PROBE", "1", false, "PATH=", "KALVORIN-PROBE="},
      {"a value with blanks and =", "KALVORIN_PROBE", "a b=c", false,
       entry("KALVORIN_PROBE=a b=c"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const char* before = c.variable != nullptr ? std::getenv(c.variable) : nullptr;
    const std::string saved = before != nullptr ? before : "";
    if (c.variable != nullptr && c.value != nullptr) setenv(c.variable, c.value, 1);
    if (c.variable != nullptr && c.value == nullptr) unsetenv(c.variable);
    if (c.elsewhere) std::filesystem::current_path(directory_);
    const std::string seen = expect_as_the_shell("cat", "/proc/self/environ").out;
    EXPECT_NE(seen.find(c.holds), std::string::npos);
    if (!c.lacks.empty()) {
      EXPECT_EQ(seen.find(c.lacks), std::string::npos);
    }
    std::filesystem::current_path(here);
    if (c.variable != nullptr && before != nullptr) setenv(c.variable, saved.c_str(), 1);
    if (c.variable != nullptr && before == nullptr) unsetenv(c.variable);
  }
}

// A program sees the signals ignored and blocked as under the shell. A job
// started in the background of a script ignores SIGINT and SIGQUIT, and so
// do the shell and its program: the direct start stays. The shell here
// unblocks what this process blocks, which the direct start would not: the
// shell runs the line.
TEST_F(DirectStartTest, AProgramSeesTheSignalStateItWouldUnderTheShell) {
  struct Case {
    const char* what;
    std::vector<int> ignored;
    std::vector<int> blocked;
    bool direct;
  };
  const Case cases[] = {
      {"none ignored or blocked", {}, {}, true},
      // Right after the first: only the mask has changed.
      {"SIGUSR1 blocked", {}, {SIGUSR1}, false},
      {"SIGINT and SIGQUIT ignored", {SIGINT, SIGQUIT}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : c.blocked) sigaddset(&blocked, signal);
    for (const int signal : c.ignored) std::signal(signal, SIG_IGN);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    // Not SigQ: it counts what is queued for the whole user.
    const std::string masks = "-e SigBlk -e SigIgn -e SigCgt /proc/self/status";
    EXPECT_EQ(command_starts_directly("grep " + masks, shell_), c.direct);
    const Run direct = run("grep " + masks);
    const Run shell = run("'grep' " + masks);
    EXPECT_NE(direct.out.find("SigIgn:"), std::string::npos);
    EXPECT_EQ(direct.out, shell.out);
    sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
    for (const int signal : c.ignored) std::signal(signal, SIG_DFL);
  }
}

// What cannot be found or started is left to the shell, with its message.
TEST_F(DirectStartTest, WhatCannotBeStartedGetsTheShellsMessageAndStatus) {
  const Run missing = run("kalvorin-no-such-program a b");
  const Run missing_in_shell = run("'kalvorin-no-such-program' a b");
  EXPECT_EQ(missing.status.number, 127);
  EXPECT_EQ(missing.status.number, missing_in_shell.status.number);
  EXPECT_EQ(missing.err, missing_in_shell.err);
  EXPECT_NE(missing.err.find("kalvorin-no-such-program: not found"), std::string::npos);

  const std::string not_executable = (directory_ / "data.txt").string();
  write_file(not_executable, "1 2 3\n");
  for (const std::string& program : {not_executable, directory_.string()}) {
    SCOPED_TRACE(program);
    EXPECT_FALSE(command_starts_directly(program, shell_));
    const Run direct = run(program);
    const Run shell = run("'" + program + "'");
    EXPECT_EQ(direct.status.number, 126);
    EXPECT_EQ(direct.status.number, shell.status.number);
    EXPECT_EQ(direct.err, shell.err);
  }

  // A script without an interpreter line: the direct start fails and the
  // shell runs the script itself.
  const std::string script = (directory_ / "script").string();
  write_file(script, "exit 5\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  EXPECT_EQ(expect_as_the_shell(script, "").status.number, 5);
}

// A search path the shell may read otherwise than entry by entry is left to it.
TEST_F(DirectStartTest, ASearchPathWithAPercentSignGoesThroughTheShell) {
  const std::string path = std::getenv("PATH");
  EXPECT_TRUE(command_starts_directly("cat /dev/null", shell_));
  setenv("PATH", ("/nonexistent%builtin:" + path).c_str(), 1);
  const bool direct = command_starts_directly("cat /dev/null", shell_);
  const CommandStatus status = run_command("cat /dev/null", {}, &shell_);
  setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(direct);
  EXPECT_FALSE(status.failed());
}

TEST_F(DirectStartTest, ADirectlyStartedProgramTicksWhileItRuns) {
  int ticks = 0;
  EXPECT_TRUE(command_starts_directly("sleep 1.5", shell_));
  const CommandStatus status = run_command("sleep 1.5", [&ticks] { ++ticks; }, &shell_);
  EXPECT_FALSE(status.failed());
  EXPECT_GE(ticks, 1);
  EXPECT_LE(ticks, 2);
}

}  // namespace
}  // namespace kalvorin
