/*
 * Runs teams through 2000 successive steps and through a step that throws, and checks separately
 * that the ranges dealt to members join without gap or overlap. The expectations go by
 * team.size(), since a team may start fewer threads than it was asked for.
 */
#include "base/thread_team.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kalvorin {
namespace {

TEST(ThreadTeamTest, EveryMemberRunsEachStepOnceAndTheStepsFollowInTurn) {
  for (unsigned members : {1u, 2u, 5u}) {
    ThreadTeam team(members);
    ASSERT_GE(team.size(), 1u);
    std::vector<int> calls(team.size(), 0);
    // Each step reads what the step before wrote: a step that overlapped
    // the one before would see a stale count.
    for (int step = 0; step < 2000; ++step) {
      team.run([&](unsigned m) {
        EXPECT_EQ(calls[m], step);
        ++calls[m];
      });
    }
    for (int c : calls) EXPECT_EQ(c, 2000);
  }
}

TEST(ThreadTeamTest, AFailingMemberStopsOnlyItsStep) {
  ThreadTeam team(4);
  // The highest member is a worker whenever one was started, so the exception has to cross from
  // its thread to the caller.
  const unsigned last = team.size() - 1;
  EXPECT_THROW(team.run([&](unsigned m) {
    if (m == last) throw std::runtime_error("member failed");
  }),
               std::runtime_error);
  int ran = 0;
  std::mutex mutex;
  team.run([&](unsigned) {
    std::lock_guard lock(mutex);
    ++ran;
  });
  EXPECT_EQ(ran, static_cast<int>(team.size()));
}

TEST(ThreadTeamTest, MemberRangesCoverEveryIndexOnce) {
  for (std::size_t count : {0u, 1u, 7u, 64u, 1023u}) {
    for (unsigned size : {1u, 3u, 8u, 40u}) {
      std::size_t next = 0;
      for (unsigned m = 0; m < size; ++m) {
        const IndexRange r = member_range(count, m, size);
        // Seven items for three members give [0, 3), [3, 5) and [5, 7); with 40 members the last
        // 33 ranges are empty.
        EXPECT_EQ(r.first, next);
        EXPECT_LE(r.last - r.first, count / size + 1);
        next = r.last;
      }
      EXPECT_EQ(next, count);
    }
  }
}

}  // namespace
}  // namespace kalvorin
