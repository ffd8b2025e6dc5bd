// Settings that every subsystem reads: the program name, the units of the
// main input and output files, and the output level.
#ifndef KALVORIN_BASE_RUN_SETTINGS_H_
#define KALVORIN_BASE_RUN_SETTINGS_H_

namespace kalvorin {

inline constexpr const char* kProgramName = "KALVORIN";

// Unit of the main input file and of the main output file.
inline constexpr int IN = 9;
inline constexpr int IOUT = 10;

// Output level 0-5, set from the OPTIONS block.
extern int VERBOSE;

}  // namespace kalvorin

#endif  // KALVORIN_BASE_RUN_SETTINGS_H_
