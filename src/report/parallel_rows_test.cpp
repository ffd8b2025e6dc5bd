// Rows formatted on threads come out in their order, whatever their count.
#include "report/parallel_rows.h"

#include <gtest/gtest.h>

#include <atomic>

#include "test_util.h"

namespace kalvorin {
namespace {

TEST(ParallelRows, RowsAreWrittenInOrderAroundTheBatches) {
  // Below one batch, exactly one, and several batches with a partial last one.
  for (const std::size_t rows : {0, 1, 2047, 2048, 2049, 10001}) {
    SCOPED_TRACE(rows);
    testing::TempDir dir;
    testing::TestContext t;
    std::string expected = "head\n";
    for (std::size_t r = 0; r < rows; ++r) expected += "row " + std::to_string(r) + "\n";
    {
      ReportFile file(t.ctx, "rows.txt");
      file.text() = "head\n";
      append_rows_in_parallel(file, rows, [](std::string& out, std::size_t r) {
        out += "row " + std::to_string(r) + "\n";
      });
      file.close();
    }
    EXPECT_EQ(testing::read_file("rows.txt"), expected);
  }
}

TEST(ParallelRows, EveryThreadRunsOnce) {
  for (unsigned threads : {1u, 3u, 8u}) {
    std::atomic<unsigned> calls{0}, sum{0};
    run_on_threads(threads, [&](unsigned t) {
      ++calls;
      sum += t;
    });
    EXPECT_EQ(calls.load(), threads);
    EXPECT_EQ(sum.load(), threads * (threads - 1) / 2);
  }
  EXPECT_EQ(report_threads(10), 1u);
}

}  // namespace
}  // namespace kalvorin
