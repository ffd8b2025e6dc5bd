#include "base/background_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

TEST(BackgroundTask, LeavingTheScopeWaitsForTheWork) {
  std::atomic<bool> done = false;
  {
    BackgroundTask task([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done = true;
    });
  }
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace kalvorin
