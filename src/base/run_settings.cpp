// The output level of the run and the flush of its main output.
#include "base/run_settings.h"

#include "base/stop.h"

namespace kalvorin {

void flush_main_output(RunContext& ctx) {
  ctx.units.flush(IOUT);
  ctx.console.flush();
  // A main output file that cannot be written ends the run at once; main
  // names the file and the reason.
  if (ctx.units.write_error(IOUT) != 0) throw StopRequest{};
}

}  // namespace kalvorin
