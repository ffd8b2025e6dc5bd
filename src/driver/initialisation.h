// The initialisation sequence of the run, the control loop and the
// clean-up of every subsystem at the normal end.
#ifndef KALVORIN_DRIVER_INITIALISATION_H_
#define KALVORIN_DRIVER_INITIALISATION_H_

namespace kalvorin {

// Calls the initialisation routines of every subsystem in their fixed order.
void run_initialisation();

// Runs the jobs from FORWARD to STOP.
void run_control_loop();

// Releases the tables of every subsystem.
void run_clean_up();

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_INITIALISATION_H_
