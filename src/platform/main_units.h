// The units of the main input and output files, which the unit table knows
// as the place for its own stop message.
#ifndef KALVORIN_PLATFORM_MAIN_UNITS_H_
#define KALVORIN_PLATFORM_MAIN_UNITS_H_

namespace kalvorin {

// Unit of the main input file and of the main output file.
inline constexpr int IN = 9;
inline constexpr int IOUT = 10;

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_MAIN_UNITS_H_
