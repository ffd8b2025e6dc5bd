// The output level of the run and the flush of its main output.
#include "base/run_settings.h"

#include "platform/console.h"
#include "platform/units.h"

namespace kalvorin {

int VERBOSE = 3;

void flush_main_output() {
  unit_flush(IOUT);
  console_flush();
}

}  // namespace kalvorin
