// Threads for work inside one program that changes nothing observable:
// blocks of text formatted side by side and handed on in their order, so
// that the bytes are those of one thread. Only the caller's thread writes.
#ifndef KALVORIN_BASE_THREAD_POOL_H_
#define KALVORIN_BASE_THREAD_POOL_H_

#include <cstddef>
#include <functional>
#include <string>

namespace kalvorin {

// The hardware's number of threads (at least 1).
unsigned hardware_threads();

// Formats blocks 0 to COUNT - 1 on up to THREADS threads (FORMAT appends
// block b's text to the string it is given, which starts empty) and calls
// WRITE with each block's text in block order on the calling thread. At
// most a few blocks per thread are held at once. With one thread or one
// block everything runs on the caller. An exception from FORMAT or WRITE
// stops the work and is rethrown once every thread has ended.
void format_blocks_in_order(std::size_t count,
                            const std::function<void(std::size_t, std::string&)>& format,
                            const std::function<void(std::string&)>& write,
                            unsigned threads = hardware_threads());

// Blocks of about TARGET_BYTES for ROWS rows of about ROW_BYTES each: the
// rows per block (at least 1).
std::size_t rows_per_block(std::size_t row_bytes, std::size_t target_bytes = 256 * 1024);

}  // namespace kalvorin

#endif  // KALVORIN_BASE_THREAD_POOL_H_
