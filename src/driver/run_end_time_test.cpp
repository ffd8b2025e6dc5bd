#include "driver/run_end_time.h"

#include <gtest/gtest.h>

namespace kalvorin {
namespace {

struct ElapsedCase {
  ClockReading start;
  ClockReading end;
  const char* expected;
};

TEST(RunEndTime, ElapsedTimeForms) {
  const ElapsedCase cases[] = {
      // 100 ms before midnight to 100 ms after it.
      {{2026, 3, 4, 60, 23, 59, 59, 900},
       {2026, 3, 5, 60, 0, 0, 0, 100},
       " Elapsed run time:  0.200 Seconds"},
      // 31 January to 1 February is one day.
      {{2026, 1, 31, 0, 10, 0, 0, 0},
       {2026, 2, 1, 0, 10, 0, 0, 0},
       " Elapsed run time:   1 Days,  0 Hours,  0 Minutes,  0 Seconds"},
      {{2026, 5, 1, 0, 10, 0, 0, 0},
       {2026, 5, 1, 0, 12, 3, 4, 56},
       " Elapsed run time:  2 Hours,  3 Minutes,  4 Seconds"},
      {{2026, 5, 1, 0, 10, 0, 0, 0},
       {2026, 5, 1, 0, 10, 7, 5, 600},
       " Elapsed run time:  7 Minutes,  5.600 Seconds"},
      // Rounded seconds appear only in the hour and day forms.
      {{2026, 5, 1, 0, 10, 0, 0, 0},
       {2026, 5, 1, 0, 11, 0, 9, 500},
       " Elapsed run time:  1 Hours,  0 Minutes, 10 Seconds"},
      // Across a year change, and a century year that is no leap year.
      {{2026, 12, 31, 0, 23, 0, 0, 0},
       {2027, 1, 2, 0, 23, 0, 0, 0},
       " Elapsed run time:   2 Days,  0 Hours,  0 Minutes,  0 Seconds"},
      {{2100, 2, 28, 0, 12, 0, 0, 0},
       {2100, 3, 1, 0, 12, 0, 0, 0},
       " Elapsed run time:   1 Days,  0 Hours,  0 Minutes,  0 Seconds"},
      {{2024, 2, 28, 0, 12, 0, 0, 0},
       {2024, 3, 1, 0, 12, 0, 0, 0},
       " Elapsed run time:   2 Days,  0 Hours,  0 Minutes,  0 Seconds"},
      // Over more than one year change.
      {{2025, 6, 1, 0, 0, 0, 0, 0},
       {2027, 6, 1, 0, 0, 0, 0, 0},
       " Elapsed run time: 730 Days,  0 Hours,  0 Minutes,  0 Seconds"},
      // Daylight saving begins: 01:59 at UTC+60 to 03:01 at UTC+120 is 2 minutes.
      {{2026, 3, 29, 60, 1, 59, 0, 0},
       {2026, 3, 29, 120, 3, 1, 0, 0},
       " Elapsed run time:  2 Minutes,  0.000 Seconds"},
  };
  for (const ElapsedCase& c : cases) {
    EXPECT_EQ(elapsed_time_line(elapsed_seconds(c.start, c.end)), c.expected);
  }
}

TEST(RunEndTime, DateLineHasPaddedFields) {
  EXPECT_EQ(end_date_line({2026, 1, 5, 0, 7, 3, 9, 0}),
            " Run end date and time (yyyy/mm/dd hh:mm:ss): 2026/01/05  7:03:09");
  EXPECT_EQ(end_date_line({2026, 11, 25, 0, 17, 43, 59, 999}),
            " Run end date and time (yyyy/mm/dd hh:mm:ss): 2026/11/25 17:43:59");
}

}  // namespace
}  // namespace kalvorin
