// Rows of the report's files on the program's thread pool: blocks of rows
// formatted side by side and appended in row order.
#include "report/parallel_rows.h"

#include <algorithm>

#include "base/thread_pool.h"

namespace kalvorin {
namespace {

// Below this many rows a file is formatted on the calling thread.
constexpr std::size_t kThreadedRows = 2048;
// Rows formatted as one block: enough work per hand-over, a few blocks per
// thread in flight.
constexpr std::size_t kBlockRows = 256;
constexpr unsigned kMostThreads = 8;

}  // namespace

unsigned report_threads(std::size_t rows) {
  if (rows < kThreadedRows) return 1;
  return std::min(hardware_threads(), kMostThreads);
}

void run_on_threads(unsigned threads, const std::function<void(unsigned)>& work) {
  for_each_index(threads, [&](std::size_t t) { work(static_cast<unsigned>(t)); }, threads);
}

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
  const std::size_t blocks = (rows + kBlockRows - 1) / kBlockRows;
  format_blocks_in_order(
      blocks,
      [&](std::size_t b, std::string& text) {
        const std::size_t end = std::min(rows, (b + 1) * kBlockRows);
        for (std::size_t r = b * kBlockRows; r < end; ++r) append_row(text, r);
      },
      [&](std::string& text) {
        file.text().append(text);
        file.flush_if_full();
      },
      threads);
}

}  // namespace kalvorin
