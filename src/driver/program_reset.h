// Puts the program-wide state back as it is at the start of a run.
#ifndef KALVORIN_DRIVER_PROGRAM_RESET_H_
#define KALVORIN_DRIVER_PROGRAM_RESET_H_

namespace kalvorin {

// Closes every unit and releases the tables that the subsystems keep for
// themselves, so that the readers can run again in the same process as in a
// fresh one (the unit tests and the fuzz targets call it between cases).
void reset_run_state();

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_PROGRAM_RESET_H_
