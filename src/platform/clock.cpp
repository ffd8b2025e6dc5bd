// Pauses and a monotonic clock; the local clock is the operating system's
// (posix/local_clock.cpp, windows/local_clock.cpp).
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace kalvorin {

void sleep_milliseconds(long milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

double monotonic_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kalvorin
