// Whether the shell at hand starts a plain command line's program as
// run_command would start it without the shell. The answer comes from
// running the shell itself, never from what it is assumed to be.
#ifndef KALVORIN_PLATFORM_SHELL_CHECK_H_
#define KALVORIN_PLATFORM_SHELL_CHECK_H_

#include <cstdint>
#include <string>
#include <vector>

namespace kalvorin {

// What the shell was seen to do, in one working directory and with one
// environment of this process.
struct ShellFindings {
  // The shell forks for a lone program, reports a program that a signal
  // ended as the direct start reports it, leaves the signal mask and the
  // ignored signals as they are, and passes on the environment below, which
  // holds the same entries as the direct start would make.
  bool direct_start = false;
  std::string directory;                    // where the shell was run
  std::vector<std::string> own_environment;  // this process's, at the time
  std::uint64_t signals_blocked = 0;         // and its signals (bit n-1: signal n)
  std::uint64_t signals_ignored = 0;
  // The environment the shell passes to a program, in its order.
  std::vector<std::string> environment;
};

// Runs SHELL -c a few times at once in the working directory and reads
// what it did. Any failure, or a system where this cannot be seen (no
// /proc), finds no direct start.
ShellFindings probe_shell(const std::string& shell);

// The findings about /bin/sh, made when a plain line first needs them and
// made again once the working directory, this process's environment or its
// blocked or ignored signals have changed since. One thread at a time.
class ShellCheck {
 public:
  const ShellFindings& current();

 private:
  bool probed_ = false;
  ShellFindings findings_;
};

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_SHELL_CHECK_H_
