// The program's version, set once in the build (CMake's project VERSION).
#ifndef KALVORIN_CLI_VERSION_H_
#define KALVORIN_CLI_VERSION_H_

#include <string>
#include <string_view>

namespace kalvorin {

// "0.1.0".
std::string_view program_version();

// "KALVORIN 0.1.0", what --version prints.
std::string version_line();

}  // namespace kalvorin

#endif  // KALVORIN_CLI_VERSION_H_
