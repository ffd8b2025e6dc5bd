// The local clock on Windows, with its offset from universal time.
#include <windows.h>

#include "platform/clock.h"

namespace kalvorin {
namespace {

// Reads universal time once, converts that same reading to local time and subtracts the two as
// counts of 100 ns steps, so no time passing between two clock reads can skew the offset.
long long hundred_nanoseconds(const SYSTEMTIME& time) {
  FILETIME file_time{};
  SystemTimeToFileTime(&time, &file_time);
  return (static_cast<long long>(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
}

}  // namespace

ClockReading clock_now() {
  SYSTEMTIME universal{};
  GetSystemTime(&universal);
  SYSTEMTIME local = universal;
  SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
  constexpr long long kPerMinute = 600000000;  // 100 ns steps
  const long long difference = hundred_nanoseconds(local) - hundred_nanoseconds(universal);
  // Half a minute is added away from zero before the truncating division: five hours behind is
  // -180000000000 steps, which gives -300.5 and truncates to -300 minutes.
  const int offset = static_cast<int>((difference + (difference < 0 ? -kPerMinute : kPerMinute) / 2) / kPerMinute);
  return {local.wYear, local.wMonth,  local.wDay,    offset,
          local.wHour, local.wMinute, local.wSecond, local.wMilliseconds};
}

}  // namespace kalvorin
