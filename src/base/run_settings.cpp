// The output level of the run and the flush of its main output.
#include "base/run_settings.h"

#include "base/stop.h"
#include "platform/console.h"
#include "platform/units.h"

namespace kalvorin {

int VERBOSE = 3;

void flush_main_output() {
  unit_flush(IOUT);
  console_flush();
  // A main output file that cannot be written ends the run at once; main
  // names the file and the reason.
  if (unit_write_error(IOUT) != 0) throw StopRequest{};
}

}  // namespace kalvorin
