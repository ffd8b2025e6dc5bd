// The thread that reads results ahead: it looks for every result expected,
// a short pause apart, and converts each one it finds.
#include "parallel/result_read_ahead.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>
#include <utility>

#include "parallel/signal_files.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// The pause between looks, longer with more results to look for, so that
// many runners do not keep the thread inquiring all the time.
std::chrono::microseconds look_pause(std::size_t expected) {
  return std::chrono::microseconds(std::max<std::size_t>(250, 30 * expected));
}

// The value lines of a result file's TEXT as the unit table reads them (a
// line ends at LF, a CR before it dropped; the last may lack its LF), each
// cut or padded to its slots. False when there are fewer lines.
bool slots_of(std::string_view text, int nvalues, std::string& slots) {
  std::size_t at = text.find('\n');
  if (at == std::string_view::npos) return false;
  ++at;
  return gather_slots(
      nvalues,
      [&](std::string_view& line) {
        if (at >= text.size()) return false;
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        return true;
      },
      slots);
}

}  // namespace

ResultReadAhead::ResultReadAhead(std::size_t runners, int nvalues, unsigned members)
    : nvalues_(nvalues),
      entries_(runners),
      members_(members),
      worker_([this](const std::stop_token& stop) { work(stop); }) {}

// The worker stops and is joined first, as the last member.
ResultReadAhead::~ResultReadAhead() = default;

void ResultReadAhead::expect(std::size_t runner, const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[runner];
    entry.state = State::kExpected;
    ++entry.generation;
    entry.path = path;
  }
  wake_.notify_one();
}

bool ResultReadAhead::take(std::size_t runner, const std::string& slots,
                           std::vector<double>& values, bool& read) {
  std::unique_lock lock(mutex_);
  Entry& entry = entries_[runner];
  converted_.wait(lock, [&entry] { return entry.state != State::kConverting; });
  const bool made = entry.state == State::kReady && entry.slots == slots;
  if (made) {
    values.swap(entry.values);
    read = entry.read;
  }
  // Nothing held between runs: with many runners that would be many results.
  std::string().swap(entry.slots);
  std::vector<double>().swap(entry.values);
  entry.state = State::kIdle;
  return made;
}

bool ResultReadAhead::ready(std::size_t runner) {
  std::lock_guard lock(mutex_);
  return entries_[runner].state == State::kReady;
}

void ResultReadAhead::convert(std::size_t index, unsigned generation, const std::string& text,
                              ThreadTeam* team) {
  {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[index];
    // A run sent again meanwhile expects a result of its own.
    if (entry.state != State::kExpected || entry.generation != generation) return;
    entry.state = State::kConverting;
  }
  Entry made;
  bool whole = false;
  try {
    whole = slots_of(text, nvalues_, made.slots);
    if (whole) made.read = convert_result_slots(made.slots, nvalues_, made.values, team);
  } catch (...) {
    whole = false;  // no memory: the batch converts for itself
  }
  {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[index];
    if (entry.state == State::kConverting && entry.generation == generation) {
      entry.slots = std::move(made.slots);
      entry.values = std::move(made.values);
      entry.read = made.read;
      entry.state = whole ? State::kReady : State::kExpected;
    }
  }
  converted_.notify_all();
}

void ResultReadAhead::work(const std::stop_token& stop) {
  // Started here, so that the team's members are this thread's alone.
  std::unique_ptr<ThreadTeam> team;
  if (members_ > 1) team = std::make_unique<ThreadTeam>(members_);
  std::unique_lock lock(mutex_);
  auto expected = [this] {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return e.state == State::kExpected; });
  };
  while (!stop.stop_requested()) {
    if (!wake_.wait(lock, stop, expected)) return;
    std::vector<std::pair<std::size_t, unsigned>> looks;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].state != State::kExpected) continue;
      looks.emplace_back(i, entries_[i].generation);
      paths.push_back(entries_[i].path);
    }
    // Looked for and converted without the lock, so that the batch waits
    // for this thread only on a result it is converting.
    lock.unlock();
    for (std::size_t k = 0; k < looks.size(); ++k) {
      std::string text;
      bool found = false;
      try {
        found = read_regular_file(paths[k], text);
      } catch (...) {
        found = false;  // as if not there yet
      }
      if (found) convert(looks[k].first, looks[k].second, text, team.get());
    }
    lock.lock();
    wake_.wait_for(lock, stop, look_pause(looks.size()), [] { return false; });
  }
}

}  // namespace kalvorin
