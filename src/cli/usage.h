// The usage text of kalvorin, printed by --help.
#ifndef KALVORIN_CLI_USAGE_H_
#define KALVORIN_CLI_USAGE_H_

#include <string>
#include <string_view>

namespace kalvorin {

// An OPTIONS keyword beyond VERBOSE and DERIVATIVES_INTERFACE.
struct OptionKeyword {
  std::string_view name;
  std::string_view type;           // "logical", "integer", ...
  std::string_view default_value;  // as written in the input
  std::string_view meaning;
};

// What kalvorin --help prints.
std::string program_usage();

}  // namespace kalvorin

#endif  // KALVORIN_CLI_USAGE_H_
