// The process's command-line arguments.
#include "platform/args.h"

#include <vector>

#include "platform/process.h"

namespace kalvorin {
namespace {
std::vector<std::string>& arguments() {
  static std::vector<std::string> values;
  return values;
}
}  // namespace

void args_set(int argc, char** argv) {
  arguments() = os::process_arguments(argc, argv);
  os::prepare_standard_streams();
}

std::string args_get(int n) {
  if (n < 1 || n >= static_cast<int>(arguments().size())) return {};
  return arguments()[n];
}

}  // namespace kalvorin
