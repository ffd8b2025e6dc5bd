// The local clock on POSIX systems.
#include <chrono>
#include <ctime>

#include "platform/clock.h"

namespace kalvorin {

ClockReading clock_now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto since_epoch = now.time_since_epoch();
  std::time_t seconds = duration_cast<std::chrono::seconds>(since_epoch).count();
  // The remainder is the part within the second: 5123 ms since the epoch gives 123.
  int millis = static_cast<int>(duration_cast<milliseconds>(since_epoch).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm counts years from 1900 and months from 0; tm_gmtoff is in seconds east of UTC, so 3600
  // becomes 60 minutes.
  return {
      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, static_cast<int>(local.tm_gmtoff / 60),
      local.tm_hour,        local.tm_min,     local.tm_sec,  millis};
}

}  // namespace kalvorin
