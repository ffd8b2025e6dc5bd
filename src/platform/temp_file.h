// Files of a new name in the system's temporary directory.
#ifndef KALVORIN_PLATFORM_TEMP_FILE_H_
#define KALVORIN_PLATFORM_TEMP_FILE_H_

#include <string>
#include <string_view>

namespace kalvorin {

// Creates an empty file whose name begins with PREFIX in the temporary
// directory (TMPDIR, else the system's) and returns its path; empty when
// none can be made.
std::string create_temporary_file(std::string_view prefix);

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_TEMP_FILE_H_
