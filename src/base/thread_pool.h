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

// The threads that format text for one writer: the hardware's, at most 8.
// More take the processor from the writing thread, whose system calls are
// the slowest part, when other work shares the machine.
unsigned format_threads();

// Formats blocks 0 to COUNT - 1 on up to THREADS threads (FORMAT appends
// block b's text to the string it is given, which starts empty) and calls
// WRITE with each block's text in block order on the calling thread. At
// most two blocks per thread are held at once, and their memory is handed
// back to the system at the end. With one thread or fewer than four blocks
// everything runs on the caller. An exception from FORMAT or WRITE
// stops the work and is rethrown once every thread has ended.
void format_blocks_in_order(std::size_t count,
                            const std::function<void(std::size_t, std::string&)>& format,
                            const std::function<void(std::string&)>& write,
                            unsigned threads = format_threads());

// The size a block of text should have: large enough that the threads
// rarely wait on one another, small enough that the blocks in flight (two
// per thread) stay a few megabytes.
inline constexpr std::size_t kBlockBytes = 128 * 1024;

// Calls TASK(i) for i from 0 to COUNT - 1 on up to THREADS threads, each
// index once, in no particular order; returns when every call has. Tasks
// must touch disjoint data. An exception from a task is rethrown after the
// others have ended (the indices not yet taken are skipped).
void for_each_index(std::size_t count, const std::function<void(std::size_t)>& task,
                    unsigned threads = hardware_threads());

// The rows of about ROW_BYTES each that make a block of about TARGET_BYTES
// (at least 1).
std::size_t rows_per_block(std::size_t row_bytes, std::size_t target_bytes = kBlockBytes);

}  // namespace kalvorin

#endif  // KALVORIN_BASE_THREAD_POOL_H_
