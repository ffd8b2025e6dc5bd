// The initialisation sequence of the run and the clean-up of every
// subsystem at the normal end.
#ifndef KALVORIN_DRIVER_INITIALISATION_H_
#define KALVORIN_DRIVER_INITIALISATION_H_

namespace kalvorin {

// Calls the initialisation routines of every subsystem in their fixed order.
void run_initialisation();

// Releases the tables of every subsystem.
void run_clean_up();

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_INITIALISATION_H_
