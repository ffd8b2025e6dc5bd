// A pool of std::thread workers started for one sequence of blocks: the
// workers take the next block number in turn and put its text in a ring of
// slots; the caller writes the slots in order and frees them.
#include "base/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/memory.h"

namespace kalvorin {
namespace {

class OrderedBlocks {
 public:
  OrderedBlocks(std::size_t count, unsigned threads,
                const std::function<void(std::size_t, std::string&)>& format)
      : count_(count), format_(format), slots_(static_cast<std::size_t>(threads) * 2) {
    // Made here rather than grown by the workers, so that the memory comes
    // from one heap and is not doubled by growth.
    for (Slot& slot : slots_) slot.text.reserve(kBlockBytes + kBlockBytes / 4);
  }

  void work() {
    for (;;) {
      std::size_t block = 0;
      {
        std::unique_lock lock(mutex_);
        // A block may start once its slot has been written out.
        auto may_start = [&] {
          return failed_ || next_ >= count_ || next_ < written_ + slots_.size();
        };
        if (!may_start()) {
          ++waiting_;
          space_.wait(lock, may_start);
          --waiting_;
        }
        if (failed_ || next_ >= count_) return;
        block = next_++;
      }
      Slot& slot = slots_[block % slots_.size()];
      try {
        format_(block, slot.text);
      } catch (...) {
        fail(std::current_exception());
        return;
      }
      {
        std::lock_guard lock(mutex_);
        slot.ready = true;
      }
      ready_.notify_one();
    }
  }

  void write_all(const std::function<void(std::string&)>& write) {
    for (std::size_t block = 0; block < count_; ++block) {
      Slot& slot = slots_[block % slots_.size()];
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return failed_ || slot.ready; });
        if (failed_) return;
      }
      try {
        write(slot.text);
      } catch (...) {
        fail(std::current_exception());
        return;
      }
      slot.text.clear();
      bool wake = false;
      {
        std::lock_guard lock(mutex_);
        slot.ready = false;
        ++written_;
        // The waiting workers are woken together once half the slots are
        // free, not one per block: each wake costs the writer a system call,
        // and a woken worker formats blocks until the slots are full again.
        // Half the slots are always free again before the writer can run
        // out of blocks taken, so no block waits for a wake that never comes.
        wake = waiting_ > 0 && written_ + slots_.size() - next_ >= slots_.size() / 2;
      }
      if (wake) space_.notify_all();
    }
    space_.notify_all();  // every block is taken: the idle workers end
  }

  // False when no worker took a block (none could be started).
  bool started() const { return next_ > 0 || failed_; }

  void rethrow() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  struct Slot {
    std::string text;
    bool ready = false;
  };

  void fail(std::exception_ptr error) {
    {
      std::lock_guard lock(mutex_);
      if (!error_) error_ = error;
      failed_ = true;
    }
    ready_.notify_all();
    space_.notify_all();
  }

  const std::size_t count_;
  const std::function<void(std::size_t, std::string&)>& format_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  // Each side wakes only the other: the writer when a block is ready, one
  // worker when a slot is free (waking every worker each time costs more
  // than the blocks' own work).
  std::condition_variable ready_;
  std::condition_variable space_;
  std::size_t next_ = 0;     // next block to format
  std::size_t written_ = 0;  // blocks written so far
  std::size_t waiting_ = 0;  // workers waiting for a free slot
  bool failed_ = false;
  std::exception_ptr error_;
};

}  // namespace

unsigned hardware_threads() { return std::max(1u, std::thread::hardware_concurrency()); }

unsigned format_threads() {
  constexpr unsigned kMostFormatThreads = 8;
  return std::min(hardware_threads(), kMostFormatThreads);
}

std::size_t rows_per_block(std::size_t row_bytes, std::size_t target_bytes) {
  return std::max<std::size_t>(1, target_bytes / std::max<std::size_t>(row_bytes, 1));
}

void format_blocks_in_order(std::size_t count,
                            const std::function<void(std::size_t, std::string&)>& format,
                            const std::function<void(std::string&)>& write, unsigned threads) {
  // A few blocks take less time to format than threads take to start.
  constexpr std::size_t kFewestBlocksForThreads = 4;
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  if (threads > 1 && count >= kFewestBlocksForThreads) {
    OrderedBlocks blocks(count, threads, format);
    {
      std::vector<std::jthread> workers;
      workers.reserve(threads);
      try {
        for (unsigned t = 0; t < threads; ++t) workers.emplace_back([&blocks] { blocks.work(); });
      } catch (const std::system_error&) {
        // Fewer threads than asked for still make every block.
      }
      if (!workers.empty()) blocks.write_all(write);
    }  // the workers end here: every block taken is finished or the work failed
    return_free_memory();
    if (blocks.started()) {
      blocks.rethrow();
      return;
    }
  }
  std::string text;
  for (std::size_t block = 0; block < count; ++block) {
    text.clear();
    format(block, text);
    write(text);
  }
}

void for_each_index(std::size_t count, const std::function<void(std::size_t)>& task,
                    unsigned threads) {
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex error_mutex;
  auto work = [&] {
    for (std::size_t i; !failed && (i = next++) < count;) {
      try {
        task(i);
      } catch (...) {
        std::lock_guard lock(error_mutex);
        if (!error) error = std::current_exception();
        failed = true;
      }
    }
  };
  {
    std::vector<std::jthread> workers;
    if (threads > 1) {
      workers.reserve(threads - 1);
      try {
        for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
      } catch (const std::system_error&) {
        // The caller's thread and those started still take every index.
      }
    }
    work();  // the caller works too
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace kalvorin
