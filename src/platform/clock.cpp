// Wall clock readings with their UTC offset, pauses and a monotonic clock.
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace kalvorin {

// Takes one reading of the system clock and derives all eight values from it, so that the
// milliseconds belong to the same second as the calendar fields. Intervals are measured on the
// separate steady clock.
ClockReading clock_now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto since_epoch = now.time_since_epoch();
  std::time_t seconds = duration_cast<std::chrono::seconds>(since_epoch).count();
  int millis = static_cast<int>(duration_cast<milliseconds>(since_epoch).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0; tm_gmtoff is in seconds, so 3600 becomes 60
  // minutes.
  return {
      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, static_cast<int>(local.tm_gmtoff / 60),
      local.tm_hour,        local.tm_min,     local.tm_sec,  millis};
}

void sleep_milliseconds(long milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

double monotonic_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kalvorin
