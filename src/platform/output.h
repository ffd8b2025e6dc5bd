// One line to a unit, or to the console when the unit is not above 0.
#ifndef KALVORIN_PLATFORM_OUTPUT_H_
#define KALVORIN_PLATFORM_OUTPUT_H_

#include <string_view>

namespace kalvorin {

// Writes `text` as one line to unit `iunit` when it is above 0, otherwise
// to the console. Returns false when the write failed.
bool write_line(int iunit, std::string_view text);

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_OUTPUT_H_
