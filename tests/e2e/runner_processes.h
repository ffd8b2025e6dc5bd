// Real kalvorin-runner processes in directories of their own, for the
// multi-process tests: started in the background, and always ended.
#ifndef KALVORIN_TESTS_E2E_RUNNER_PROCESSES_H_
#define KALVORIN_TESTS_E2E_RUNNER_PROCESSES_H_

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"

namespace kalvorin::testing {

class RunnerProcesses {
 public:
  RunnerProcesses() = default;
  RunnerProcesses(const RunnerProcesses&) = delete;
  RunnerProcesses& operator=(const RunnerProcesses&) = delete;
  ~RunnerProcesses() { end_all(); }

  // Starts kalvorin-runner in DIRECTORY (given as its argument); its console
  // goes to LOG. The process id.
  pid_t start(const std::string& directory, const std::string& log) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
      }
      const int null_input = open("/dev/null", O_RDONLY);
      if (null_input >= 0) dup2(null_input, STDIN_FILENO);
      execl(KALVORIN_RUNNER_EXE, KALVORIN_RUNNER_EXE, directory.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid > 0) pids_.push_back(pid);
    return pid;
  }

  // Waits up to SECONDS for PID to end by itself; its exit status, or -1
  // when it is still running.
  int wait_for_exit(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        forget(pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

  bool running(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      forget(pid);
      return false;
    }
    return true;
  }

  void kill_now(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    forget(pid);
  }

  void end_all() {
    while (!pids_.empty()) kill_now(pids_.back());
  }

 private:
  void forget(pid_t pid) { std::erase(pids_, pid); }
  std::vector<pid_t> pids_;
};

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_E2E_RUNNER_PROCESSES_H_
