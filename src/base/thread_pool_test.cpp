// Blocks formatted on several threads reach the writer in their order,
// indices are each handed out once, and a failure on any side ends the work
// and reaches the caller.
#include "base/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace kalvorin {
namespace {

// Block b's text: its number and a length that varies, so that slow and
// fast blocks interleave.
void format_block(std::size_t b, std::string& out) {
  // The length groups as (b % 13) * 50, so block 12 carries 600 dots and block 13 none. The number
  // in front makes each text distinct, so a lost, repeated or swapped block changes the joined
  // text.
  out.append(std::to_string(b)).append(b % 13 * 50, '.').push_back('\n');
}

TEST(FormatBlocksInOrder, WritesEveryBlockInOrderOnAnyNumberOfThreads) {
  std::string one_thread;
  for (std::size_t b = 0; b < 1000; ++b) format_block(b, one_thread);
  for (unsigned threads : {1u, 2u, 7u, 32u}) {
    // Counts below four stay on the caller's thread whatever THREADS says; 4 is the smallest that
    // may be shared out, and 5 leaves an uneven rest.
    for (std::size_t count : {0u, 1u, 2u, 4u, 5u, 1000u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(count) + " blocks");
      std::string written;
      std::size_t calls = 0;
      format_blocks_in_order(
          count, format_block,
          [&](std::string& text) {
            // The writer runs on the calling thread alone, so these two variables need no lock.
            written += text;
            ++calls;
          },
          threads);
      std::string expected;
      for (std::size_t b = 0; b < count; ++b) format_block(b, expected);
      EXPECT_EQ(calls, count);
      // The texts are compared inside EXPECT_TRUE because EXPECT_EQ would print both on a failure,
      // about 300 kB each for 1000 blocks.
      EXPECT_TRUE(written == expected);
    }
  }
}

TEST(FormatBlocksInOrder, AFailureEndsTheWorkAndReachesTheCaller) {
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    std::size_t written = 0;
    EXPECT_THROW(format_blocks_in_order(
                     500,
                     [](std::size_t b, std::string& out) {
                       if (b == 321) throw std::runtime_error("format");
                       format_block(b, out);
                     },
                     [&](std::string&) { ++written; }, threads),
                 std::runtime_error);
    // Only blocks 0 to 320 come before the failing one, which makes 321 writes at most. Fewer are
    // allowed, since the failure may stop the work while earlier blocks still wait for the writer.
    EXPECT_LE(written, 321u);

    written = 0;
    EXPECT_THROW(format_blocks_in_order(
                     500, format_block,
                     [&](std::string&) {
                       if (++written == 40) throw std::logic_error("write");
                     },
                     threads),
                 std::logic_error);
    // The count rises before the throw, so the failing call is the fortieth; one more call after
    // it would give 41.
    EXPECT_EQ(written, 40u);
  }
}

TEST(ForEachIndex, CallsEveryIndexOnceAndPassesOnAFailure) {
  for (unsigned threads : {1u, 3u, 16u}) {
    for (std::size_t count : {0u, 1u, 7u, 5000u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(count) + " indices");
      // Each index has an int of its own, so the tasks can write without a lock; the packed bits
      // of a vector of bool would share memory between indices.
      std::vector<int> calls(count, 0);
      for_each_index(
          count, [&](std::size_t i) { ++calls[i]; }, threads);
      EXPECT_EQ(std::count(calls.begin(), calls.end(), 1), static_cast<long>(count));
    }
    EXPECT_THROW(for_each_index(
                     100,
                     [](std::size_t i) {
                       if (i == 37) throw std::runtime_error("task");
                     },
                     threads),
                 std::runtime_error);
  }
}

}  // namespace
}  // namespace kalvorin
