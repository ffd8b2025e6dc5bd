// Large results read ahead of the dispatcher's result phase. Converting
// many thousand values is most of the dispatcher's time per run, and the
// runners wait while it converts; a thread of its own looks for each result
// expected and converts it as soon as it appears. The batch still makes
// every file operation of the protocol in its order (the inquiry, the open,
// the read, the deletion): it reads the result's lines itself and takes the
// values made ahead only when they were made from the very same text.
// Reading a file changes nothing a runner sees.
#ifndef KALVORIN_PARALLEL_RESULT_READ_AHEAD_H_
#define KALVORIN_PARALLEL_RESULT_READ_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/thread_team.h"

namespace kalvorin {

class ResultReadAhead {
 public:
  // For RUNNERS runners whose results hold NVALUES values; the thread
  // converts on a team of MEMBERS of its own (itself included).
  ResultReadAhead(std::size_t runners, int nvalues, unsigned members = 1);
  ~ResultReadAhead();
  ResultReadAhead(const ResultReadAhead&) = delete;
  ResultReadAhead& operator=(const ResultReadAhead&) = delete;

  // A run was sent to RUNNER (from 0): its result will appear at PATH.
  void expect(std::size_t runner, const std::string& path);

  // The values of RUNNER's result converted ahead from exactly SLOTS (the
  // value lines as gather_result_slots makes them) into VALUES, and whether
  // they all read into READ; false when there are none (not found yet, or
  // made from another text), and the caller converts SLOTS itself. A
  // conversion under way is waited for: it started first. Either way the
  // result is no longer expected.
  bool take(std::size_t runner, const std::string& slots, std::vector<double>& values, bool& read);

  // True once RUNNER's expected result has been converted ahead.
  bool ready(std::size_t runner);

 private:
  enum class State { kIdle, kExpected, kConverting, kReady };
  struct Entry {
    State state = State::kIdle;
    unsigned generation = 0;  // one more with each run expected
    std::string path;
    std::string slots;
    std::vector<double> values;
    bool read = false;
  };

  void work(const std::stop_token& stop);
  // Converts the result found for the look at entry INDEX of GENERATION.
  void convert(std::size_t index, unsigned generation, const std::string& text, ThreadTeam* team);

  const int nvalues_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable_any converted_;
  std::vector<Entry> entries_;
  unsigned members_;
  std::jthread worker_;  // last: it starts once the rest is made
};

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_RESULT_READ_AHEAD_H_
