/*
 * Checks that wait() makes the work's writes visible, delivers its exception a single time and
 * finds its captures already destroyed, and that the destructor blocks until the work has ended.
 */
#include "base/background_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kalvorin {
namespace {

TEST(BackgroundTask, WhatTheWorkDidIsThereOnceWaitedFor) {
  std::vector<long> values(1 << 20, -1);
  BackgroundTask task([&] { std::iota(values.begin(), values.end(), 0L); });
  task.wait();
  EXPECT_EQ(values.front(), 0);
  EXPECT_EQ(values.back(), (1 << 20) - 1);
  task.wait();  // a second wait returns at once
}

TEST(BackgroundTask, AFailureOfTheWorkReachesTheWaiterOnce) {
  BackgroundTask task([] { throw std::runtime_error("no memory for the pages"); });
  EXPECT_THROW(task.wait(), std::runtime_error);
  EXPECT_NO_THROW(task.wait());
}

// Memory handed to the work for freeing is freed there, not left for the
// caller's thread.
TEST(BackgroundTask, WhatTheWorkHoldsGoesOnItsThread) {
  struct Held {
    std::thread::id* freed_on;
    ~Held() { *freed_on = std::this_thread::get_id(); }
  };
  std::thread::id freed_on;
  std::thread::id worked_on;
  auto held = std::make_shared<Held>(&freed_on);
  // The weak_ptr tells whether the object is gone without keeping it alive; the move below leaves
  // the work as its sole owner.
  std::weak_ptr<Held> watch = held;
  BackgroundTask task(
      [held = std::move(held), &worked_on] { worked_on = std::this_thread::get_id(); });
  task.wait();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(freed_on, worked_on);
}

TEST(BackgroundTask, LeavingTheScopeWaitsForTheWork) {
  std::atomic<bool> done = false;
  {
    BackgroundTask task([&] {
      // The sleep lets the scope most likely end first, so that a destructor that did not wait
      // would leave done false.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done = true;
    });
  }
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace kalvorin
