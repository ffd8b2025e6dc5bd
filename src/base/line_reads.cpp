// The stop for a line too long to be text.
#include "base/line_reads.h"

#include "base/stop.h"
#include "platform/main_units.h"

namespace kalvorin {

void stop_line_too_long(RunContext& ctx, int unit) {
  // Unit IOUT can take the message when it is open for writing; otherwise 0 is passed below, which
  // UTL_STOP takes as the console.
  const bool output_open = ctx.units.is_open(IOUT) && !ctx.units.is_readable(IOUT);
  UTL_STOP(ctx,
           " ERROR: Line " + std::to_string(ctx.units.line_number(unit) + 1) + " of file \"" +
               ctx.units.file_name(unit) + "\" is longer than " + std::to_string(kMaxLineBytes) +
               " characters: it is not a text file that can be read",
           output_open ? IOUT : 0);
}

ReadStatus read_line(RunContext& ctx, int unit, std::string& line, std::size_t max_length) {
  const ReadStatus status = ctx.units.read_line(unit, line, max_length);
  // This call throws and never returns, so callers do not have to handle kTooLong.
  if (status == ReadStatus::kTooLong) stop_line_too_long(ctx, unit);
  return status;
}

ReadStatus read_line_view(RunContext& ctx, int unit, std::string_view& line,
                          std::size_t max_length) {
  const ReadStatus status = ctx.units.read_line_view(unit, line, max_length);
  if (status == ReadStatus::kTooLong) stop_line_too_long(ctx, unit);
  return status;
}

}  // namespace kalvorin
