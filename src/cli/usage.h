// The usage text of kalvorin, printed by --help.
#ifndef KALVORIN_CLI_USAGE_H_
#define KALVORIN_CLI_USAGE_H_

#include <string>
#include <string_view>

namespace kalvorin {

// What kalvorin --help prints.
std::string program_usage();

}  // namespace kalvorin

#endif  // KALVORIN_CLI_USAGE_H_
