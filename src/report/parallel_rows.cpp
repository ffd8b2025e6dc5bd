// Batches of rows split among threads; each thread formats into a string
// of its own, and the strings are appended in row order.
#include "report/parallel_rows.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace kalvorin {
namespace {

// Rows formatted before the text is handed to the file: a few megabytes
// for a wide file, so memory stays bounded whatever the row count.
constexpr std::size_t kBatchRows = 2048;
constexpr unsigned kMostThreads = 8;

}  // namespace

unsigned report_threads(std::size_t rows) {
  if (rows < kBatchRows) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

void run_on_threads(unsigned threads, const std::function<void(unsigned)>& work) {
  std::vector<std::jthread> workers;
  workers.reserve(threads > 0 ? threads - 1 : 0);
  for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work, t);
  work(0);
}  // the workers join as they go out of scope

void append_rows_in_parallel(ReportFile& file, std::size_t rows,
                             const std::function<void(std::string&, std::size_t)>& append_row) {
  const unsigned threads = report_threads(rows);
  if (threads == 1) {
    for (std::size_t r = 0; r < rows; ++r) {
      append_row(file.text(), r);
      file.flush_if_full();
    }
    return;
  }
  std::vector<std::string> parts(threads);
  for (std::size_t first = 0; first < rows; first += kBatchRows) {
    const std::size_t end = std::min(rows, first + kBatchRows);
    const std::size_t share = (end - first + threads - 1) / threads;
    // Each thread appends to a string on its own stack: strings side by
    // side in one vector would share cache lines and slow each other down.
    auto format = [&](unsigned t) {
      std::string text = std::move(parts[t]);
      text.clear();
      const std::size_t from = std::min(end, first + t * share);
      const std::size_t to = std::min(end, from + share);
      for (std::size_t r = from; r < to; ++r) append_row(text, r);
      parts[t] = std::move(text);
    };
    run_on_threads(threads, format);
    for (const std::string& part : parts) {
      file.text().append(part);
      file.flush_if_full();
    }
  }
}

}  // namespace kalvorin
