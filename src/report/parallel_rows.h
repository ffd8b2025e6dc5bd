// Rows of a large report file formatted on several threads and written in
// their order: number formatting dominates the tidy files of a large case.
#ifndef KALVORIN_REPORT_PARALLEL_ROWS_H_
#define KALVORIN_REPORT_PARALLEL_ROWS_H_

#include <cstddef>
#include <functional>
#include <string>

#include "report/report_file.h"

namespace kalvorin {

// Threads for work over ROWS rows: 1 below a few thousand, else the
// hardware's, at most 8.
unsigned report_threads(std::size_t rows);

// Calls WORK(t) for t = 0 to THREADS - 1, each t > 0 on a thread of its own,
// and returns when every call has.
void run_on_threads(unsigned threads, const std::function<void(unsigned)>& work);

// Appends rows 0 to ROWS - 1 to FILE's text through APPEND_ROW (which must
// only append to the string it is given), in batches whose rows are split
// among the threads. Small files are formatted on the calling thread.
void append_rows_in_parallel(ReportFile& file, std::size_t rows,
                             const std::function<void(std::string&, std::size_t)>& append_row);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_PARALLEL_ROWS_H_
