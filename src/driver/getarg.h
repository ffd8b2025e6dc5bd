// Command-line argument access for the driver.
#ifndef KALVORIN_DRIVER_GETARG_H_
#define KALVORIN_DRIVER_GETARG_H_

#include <optional>
#include <string>

#include "base/run_context.h"

namespace kalvorin {

// ARG receives argument NARG of the context's arguments (absent means 1;
// below 1 is taken as 1 with a warning on the console); blank when there is
// none.
void UTL_GETARG(RunContext& ctx, std::string& arg, std::optional<int> narg = {});

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_GETARG_H_
