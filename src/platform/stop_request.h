// The exception that ends a run: thrown by UTL_STOP, and by the unit table
// itself for a line it cannot read, so that the lowest layer stops the same
// way as every other.
#ifndef KALVORIN_PLATFORM_STOP_REQUEST_H_
#define KALVORIN_PLATFORM_STOP_REQUEST_H_

namespace kalvorin {

// main catches it, closes every unit and exits.
struct StopRequest {};

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_STOP_REQUEST_H_
