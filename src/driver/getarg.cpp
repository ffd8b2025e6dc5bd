// Command-line argument access for the driver.
#include "driver/getarg.h"

#include "base/run_settings.h"
#include "platform/args.h"
#include "platform/console.h"

namespace kalvorin {

void UTL_GETARG(std::string& arg, std::optional<int> narg) {
  int n = narg.value_or(1);
  if (n < 1) {
    if (VERBOSE > 0)
      console_write_line(
          " Warning: Argument NARG of UTL_GETARG is less than 1, using default value 1");
    n = 1;
  }
  // Starting at 0, substr cannot throw even for an empty argument; anything beyond 2000 characters
  // is cut off.
  arg = args_get(n).substr(0, 2000);
}

}  // namespace kalvorin
