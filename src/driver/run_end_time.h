// The end-of-run report: end date and the elapsed time of the run.
#ifndef KALVORIN_DRIVER_RUN_END_TIME_H_
#define KALVORIN_DRIVER_RUN_END_TIME_H_

#include <string>

#include "base/run_context.h"
#include "platform/clock.h"

namespace kalvorin {

// Seconds between two clock readings, from their calendar dates and UTC
// offsets; never negative.
double elapsed_seconds(const ClockReading& start, const ClockReading& end);

// "Run end date and time (yyyy/mm/dd hh:mm:ss): ..." for `end`, with its
// leading blank.
std::string end_date_line(const ClockReading& end);

// "Elapsed run time: ..." in the first form that fits, with its leading blank.
std::string elapsed_time_line(double seconds);

// Writes the report to the console and, when iout is above 0, to iout.
void UTL_RUN_END_TIME(RunContext& ctx, const ClockReading& starttime, int iout);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_RUN_END_TIME_H_
