// The end-of-run report, from two clock readings taken as universal time.
#include "driver/run_end_time.h"

#include <cmath>

#include "input/number_format.h"

namespace kalvorin {
namespace {

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
long long days_from_civil(long long y, unsigned m, unsigned d) {
  // January and February count as months of the year before, so a leap day falls at the end of the
  // shifted year.
  y -= m <= 2;
  // Division truncates towards zero, so a negative year is lowered by 399 first to land in the era
  // below.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from 1 March: 1 March gives 0, 29 February gives 337 + 28 = 365.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The shift makes 1970-01-01 day 0: 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Milliseconds since the epoch, in universal time.
long long utc_milliseconds(const ClockReading& t) {
  long long days = days_from_civil(t[0], static_cast<unsigned>(t[1]), static_cast<unsigned>(t[2]));
  // t[3] is the offset from universal time in minutes and is taken off: 01:59 at +60 becomes
  // 00:59.
  long long seconds = days * 86400 + t[4] * 3600LL + t[5] * 60LL + t[6] - t[3] * 60LL;
  return seconds * 1000 + t[7];
}

}  // namespace

double elapsed_seconds(const ClockReading& start, const ClockReading& end) {
  long long millis = utc_milliseconds(end) - utc_milliseconds(start);
  return millis > 0 ? static_cast<double>(millis) * 0.001 : 0.0;
}

std::string end_date_line(const ClockReading& end) {
  return " Run end date and time (yyyy/mm/dd hh:mm:ss): " + edit_I(end[0], 4) + "/" +
         edit_I(end[1], 2, 2) + "/" + edit_I(end[2], 2, 2) + " " + edit_I(end[4], 2) + ":" +
         edit_I(end[5], 2, 2) + ":" + edit_I(end[6], 2, 2);
}

// Peels off the units from the largest down. For 7384.056: 0 days, 2 hours with 184.056 left, 3
// minutes with 4.056 left, so the hour form prints 4 seconds.
std::string elapsed_time_line(double e) {
  long long days = static_cast<long long>(e / 86400.0);
  double r = std::fmod(e, 86400.0);
  long long hours = static_cast<long long>(r / 3600.0);
  r = std::fmod(r, 3600.0);
  long long minutes = static_cast<long long>(r / 60.0);
  r = std::fmod(r, 60.0);
  long long seconds = static_cast<long long>(r);
  double fraction = std::fmod(r, 1.0);
  // Rounded to nearest, because the remainder of a value such as 425.6 may lie just below .6.
  long long millis = std::llround(fraction * 1000.0);
  long long rounded = fraction >= 0.5 ? seconds + 1 : seconds;

  std::string line = " Elapsed run time: ";
  // The largest unit above zero picks the form; smaller units are printed even when zero.
  if (days > 0) {
    line += edit_I(days, 3) + " Days, " + edit_I(hours, 2) + " Hours, " + edit_I(minutes, 2) +
            " Minutes, " + edit_I(rounded, 2) + " Seconds";
  } else if (hours > 0) {
    line += edit_I(hours, 2) + " Hours, " + edit_I(minutes, 2) + " Minutes, " + edit_I(rounded, 2) +
            " Seconds";
  } else if (minutes > 0) {
    line += edit_I(minutes, 2) + " Minutes, " + edit_I(seconds, 2) + "." + edit_I(millis, 3, 3) +
            " Seconds";
  } else {
    line += edit_I(seconds, 2) + "." + edit_I(millis, 3, 3) + " Seconds";
  }
  return line;
}

void UTL_RUN_END_TIME(RunContext& ctx, const ClockReading& starttime, int iout) {
  // Read once, so that the date and the elapsed time describe the same instant on the console and
  // in iout.
  ClockReading end = clock_now();
  std::string date = end_date_line(end);
  std::string elapsed = elapsed_time_line(elapsed_seconds(starttime, end));
  write_line(ctx, 0, date);
  write_line(ctx, 0, elapsed);
  write_line(ctx, 0, "");
  if (iout > 0) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, date);
    write_line(ctx, iout, elapsed);
    write_line(ctx, iout, "");
  }
}

}  // namespace kalvorin
