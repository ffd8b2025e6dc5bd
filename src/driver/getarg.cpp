// Command-line argument access for the driver.
#include "driver/getarg.h"

#include "platform/args.h"

namespace kalvorin {

// Copies one argument of the context into ARG, cut to 2000 characters; the warning about a number
// below 1 needs VERBOSE above 0.
void UTL_GETARG(RunContext& ctx, std::string& arg, std::optional<int> narg) {
  int n = narg.value_or(1);
  if (n < 1) {
    if (ctx.VERBOSE > 0)
      ctx.console.write_line(
          " Warning: Argument NARG of UTL_GETARG is less than 1, using default value 1");
    n = 1;
  }
  arg = argument(ctx.arguments, n).substr(0, 2000);
}

}  // namespace kalvorin
