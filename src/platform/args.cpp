// The process's command-line arguments.
#include "platform/args.h"

#include "platform/process.h"

namespace kalvorin {

std::vector<std::string> program_arguments(int argc, char** argv) {
  std::vector<std::string> values = os::process_arguments(argc, argv);
  os::prepare_standard_streams();
  return values;
}

// With three entries in ARGUMENTS, N may be 1 or 2; 0, the program's name, gives an empty string,
// as do negative numbers.
std::string argument(const std::vector<std::string>& arguments, int n) {
  if (n < 1 || n >= static_cast<int>(arguments.size())) return {};
  return arguments[n];
}

}  // namespace kalvorin
