// The probe of the shell (POSIX, Linux's /proc): the shell runs a few
// plain programs and self-killing shells, all started together so that the
// probe costs about one shell start, and what they show is compared with
// what the direct start would do.
#include "platform/shell_check.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/posix/shell_imitation.h"
#include "platform/process.h"

extern char** environ;

namespace kalvorin {
namespace {

// A shell that takes longer than this over a handful of trivial programs
// is not one to imitate.
constexpr auto kProbeTime = std::chrono::seconds(10);

// The signals whose report the shell must give as the direct start gives
// it: one named, one named with another word, and the two it keeps quiet.
struct ProbedSignal {
  int number;
  const char* name;
};
constexpr ProbedSignal kSignals[] = {
    {SIGTERM, "TERM"}, {SIGKILL, "KILL"}, {SIGHUP, "HUP"}, {SIGINT, "INT"}, {SIGPIPE, "PIPE"}};

struct ProbeRun {
  pid_t pid = -1;
  int output = -1;  // the read end of its standard output and error
  std::string text;
  int wait_status = 0;

  bool exited_with(int status) const {
    return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == status;
  }
};

std::vector<std::string> own_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

bool environment_unchanged(const std::vector<std::string>& entries) {
  std::size_t i = 0;
  for (char** entry = environ; *entry != nullptr; ++entry, ++i) {
    if (i == entries.size() || entries[i] != *entry) return false;
  }
  return i == entries.size();
}

// The signals this thread blocks and those this process ignores.
void read_signal_state(std::uint64_t& blocked, std::uint64_t& ignored) {
  blocked = 0;
  ignored = 0;
  sigset_t mask;
  sigemptyset(&mask);
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  for (int number = 1; number <= 64 && number < NSIG; ++number) {
    const std::uint64_t bit = std::uint64_t{1} << (number - 1);
    if (sigismember(&mask, number) == 1) blocked |= bit;
    struct sigaction action {};
    if (sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) ignored |= bit;
  }
}

bool findings_hold(const ShellFindings& findings) {
  std::uint64_t blocked = 0;
  std::uint64_t ignored = 0;
  read_signal_state(blocked, ignored);
  return findings.directory == os::current_directory() && blocked == findings.signals_blocked &&
         ignored == findings.signals_ignored && environment_unchanged(findings.own_environment);
}

// How a probe is started: FILE with WORDS, standard input from /dev/null,
// standard output and error into one pipe of its own; with the probed
// signals at their default action when DEFAULT_SIGNALS.
struct ProbeStart {
  std::string file;
  std::vector<std::string> words;
  bool default_signals = false;
};

bool start_probe(const ProbeStart& start, const std::vector<std::string>& environment,
                 ProbeRun& run) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (start.default_signals) {
    sigset_t probed;
    sigemptyset(&probed);
    for (const ProbedSignal& signal : kSignals) sigaddset(&probed, signal.number);
    posix_spawnattr_setsigdefault(&attributes, &probed);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }
  const bool started =
      os::spawn_program(start.file, start.words, environment, &actions, &attributes, run.pid);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (!started) {
    close(ends[0]);
    return false;
  }
  run.output = ends[0];
  return true;
}

// Reads a chunk of RUN's output; at its end the pipe is closed.
void read_some(ProbeRun& run) {
  char buffer[4096];
  const ssize_t count = read(run.output, buffer, sizeof buffer);
  if (count > 0) {
    run.text.append(buffer, static_cast<std::size_t>(count));
  } else if (count == 0 || errno != EINTR) {
    close(run.output);
    run.output = -1;
  }
}

// Reads every run's output to its end; false when that takes too long.
bool read_outputs(std::vector<ProbeRun>& runs) {
  const auto deadline = std::chrono::steady_clock::now() + kProbeTime;
  for (;;) {
    std::vector<pollfd> open;
    std::vector<ProbeRun*> owners;
    for (ProbeRun& run : runs) {
      if (run.output < 0) continue;
      open.push_back({run.output, POLLIN, 0});
      owners.push_back(&run);
    }
    if (open.empty()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = poll(open.data(), open.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    for (std::size_t i = 0; ready > 0 && i < open.size(); ++i) {
      if (open[i].revents != 0) read_some(*owners[i]);
    }
  }
}

// Reads the runs' outputs and waits for them all; false when they did not
// end in time, and were ended.
bool finish(std::vector<ProbeRun>& runs) {
  const bool in_time = read_outputs(runs);
  for (ProbeRun& run : runs) {
    if (run.output >= 0) close(run.output);
    if (!in_time) kill(run.pid, SIGKILL);
    while (waitpid(run.pid, &run.wait_status, 0) < 0 && errno == EINTR) {
    }
  }
  return in_time;
}

// The probes, in the order of the checks below: the shell running cat
// three times and a self-killing shell once per signal, then cat started
// directly. A signal that this process ignores is ignored by the program
// either way; only a program that restores it can die of it, so the
// self-killing shells have the probed signals at their default action.
std::vector<ProbeStart> probe_starts(const std::string& shell, const std::string& cat) {
  std::vector<ProbeStart> starts;
  for (const char* file : {"/proc/self/stat", "/proc/self/status", "/proc/self/environ"})
    starts.push_back({shell, {"sh", "-c", std::string("cat ") + file}, false});
  for (const ProbedSignal& signal : kSignals) {
    const std::string line = "'" + shell + "' -c 'kill -s " + signal.name + " $$'";
    starts.push_back({shell, {"sh", "-c", line}, true});
  }
  starts.push_back({cat, {"cat", "/proc/self/status"}, false});
  return starts;
}

// cat's parent is the shell that we started: the shell forked for it.
bool shell_forked(const ProbeRun& run) {
  const auto name_end = run.text.rfind(')');
  if (!run.exited_with(0) || name_end == std::string::npos) return false;
  const long pid = std::strtol(run.text.c_str(), nullptr, 10);
  char state = 0;
  long parent = 0;
  if (std::sscanf(run.text.c_str() + name_end + 1, " %c %ld", &state, &parent) != 2) return false;
  return pid != run.pid && parent == run.pid;
}

std::string status_line(const std::string& text, std::string_view key) {
  const auto at = text.find("\n" + std::string(key));
  if (at == std::string::npos) return {};
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The signal mask and the ignored signals, as a program started by the
// shell and one started directly have them.
bool same_signal_state(const ProbeRun& shell, const ProbeRun& direct) {
  if (!shell.exited_with(0) || !direct.exited_with(0)) return false;
  for (const std::string_view key : {"SigBlk:", "SigIgn:"}) {
    const std::string line = status_line(shell.text, key);
    if (line.empty() || line != status_line(direct.text, key)) return false;
  }
  return true;
}

// The environment the shell passed on, when it holds exactly the entries
// that the direct start would make (the order is the shell's own).
bool take_environment(const ProbeRun& run, std::vector<std::string>& environment) {
  if (!run.exited_with(0)) return false;
  std::vector<std::string> seen;
  for (std::size_t at = 0; at < run.text.size();) {
    const auto end = run.text.find('\0', at);
    if (end == std::string::npos) return false;
    seen.push_back(run.text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<std::string> made = os::environment_as_the_shell_makes();
  if (made.empty()) return false;
  std::vector<std::string> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  std::sort(made.begin(), made.end());
  if (sorted != made) return false;
  environment = std::move(seen);
  return true;
}

bool signals_reported_alike(const ProbeRun* runs) {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    const int number = kSignals[i].number;
    if (!runs[i].exited_with(128 + number) ||
        runs[i].text != os::shell_signal_report(number, false))
      return false;
  }
  return true;
}

// Starts every probe and waits for them all; false when one could not be
// started or they took too long.
bool run_probes(const std::string& shell, const std::vector<std::string>& environment,
                std::vector<ProbeRun>& runs) {
  const std::string cat = os::program_file("cat");
  bool started = !cat.empty();
  for (const ProbeStart& start : probe_starts(shell, cat)) {
    if (!started) break;
    runs.emplace_back();
    started = start_probe(start, environment, runs.back());
    if (!started) runs.pop_back();
  }
  return finish(runs) && started;
}

}  // namespace

ShellFindings probe_shell(const std::string& shell) {
  ShellFindings findings;
  findings.directory = os::current_directory();
  findings.own_environment = own_environment();
  read_signal_state(findings.signals_blocked, findings.signals_ignored);
  if (findings.directory.empty() || shell.find('\'') != std::string::npos ||
      access("/proc/self/environ", R_OK) != 0)
    return findings;
  std::vector<ProbeRun> runs;
  if (!run_probes(shell, findings.own_environment, runs)) return findings;
  findings.direct_start = shell_forked(runs[0]) && same_signal_state(runs[1], runs.back()) &&
                          signals_reported_alike(&runs[3]) &&
                          take_environment(runs[2], findings.environment);
  return findings;
}

const ShellFindings& ShellCheck::current() {
  if (!probed_ || !findings_hold(findings_)) {
    findings_ = probe_shell("/bin/sh");
    probed_ = true;
  }
  return findings_;
}

}  // namespace kalvorin
