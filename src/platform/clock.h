// Wall clock readings and pauses.
#ifndef KALVORIN_PLATFORM_CLOCK_H_
#define KALVORIN_PLATFORM_CLOCK_H_

#include <array>

namespace kalvorin {

// The eight values of a clock reading, in this order: year, month, day,
// offset from UTC in minutes, hour, minute, second, millisecond.
using ClockReading = std::array<int, 8>;

ClockReading clock_now();

// Pauses for the given number of milliseconds.
void sleep_milliseconds(long milliseconds);

// Seconds since an arbitrary fixed point, for measuring intervals.
double monotonic_seconds();

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_CLOCK_H_
