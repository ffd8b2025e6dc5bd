// The output level of the run.
#include "base/run_settings.h"

namespace kalvorin {

int VERBOSE = 3;

}  // namespace kalvorin
