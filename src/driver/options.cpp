// The OPTIONS and CONTROL_DATA blocks: output level, derivatives interface file,
// sensitivity report, OUTNAME.
#include "driver/options.h"

#include <algorithm>
#include <string>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "base/text_util.h"
#include "input/block_reader.h"
#include "input/filters.h"
#include "platform/output.h"

namespace kalvorin {
namespace {

// The level itself is the index, so the entries stay in order from 0 to 5, the range that the
// clamp in BAS_INI_OPTIONS keeps for a level it has read.
const char* const kVerboseHelp[] = {
    "VERBOSE=0 -- No extraneous output",
    "VERBOSE=1 -- Warnings will be written",
    "VERBOSE=2 -- Warnings and notes will be written",
    "VERBOSE=3 -- Warnings, notes, and selected input will be written",
    "VERBOSE=4 -- Warnings, notes, and all input will be written",
    "VERBOSE=5 -- All available output will be written",
};

}  // namespace

// The options are put back to their defaults before the block is looked for, so no earlier setting
// survives when it is absent. VERBOSE is not reset and keeps the context's level, and outname is
// left to MAIN_INI_CONTROL.
void BAS_INI_OPTIONS(RunContext& ctx, int in, int iout, RunOptions& options) {
  std::string& derivatives = options.derivatives_interface_file;
  derivatives.clear();
  options.report = true;
  options.resume = false;
  options.screening = ScreeningOptions{};
  const auto [head, tail, number] = UTL_READBLOCK(
      ctx, {.label = "OPTIONS", .inunit = in, .iout = iout, .required = false});

  if (number == 0) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " No options were read");
  } else {
    // VERBOSE is read before the other keywords because the echo below depends on the new level:
    // VERBOSE=9 becomes 5 and echoes the block, while VERBOSE=-2 becomes 0.
    UTL_FILTER_I(ctx, head, iout, "VERBOSE", ctx.VERBOSE);
    ctx.VERBOSE = std::clamp(ctx.VERBOSE, 0, 5);
    if (ctx.VERBOSE > 4) {
      write_line(ctx, iout, "");
      write_line(ctx, iout, " Echo OPTIONS input:");
      UTL_WRITELIST(ctx, head, iout);
    }
    UTL_FILTER_C(ctx, head, iout, "DERIVATIVES_INTERFACE", derivatives);
    UTL_FILTER_L(ctx, head, iout, "REPORT", options.report);
    UTL_FILTER_L(ctx, head, iout, "RESUME", options.resume);
    read_screening_options(ctx, head, iout, options.screening);
  }
  // Also reached without an OPTIONS block. Level 0 writes no help line.
  if (ctx.VERBOSE > 0) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " " + fit(kVerboseHelp[ctx.VERBOSE], 79));
  }
  if (!is_blank(derivatives)) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " Derivatives interface file is: " + derivatives);
  }
}

void MAIN_INI_CONTROL(RunContext& ctx, int in, int iout, RunOptions& options, int& ncovmat) {
  ncovmat = 0;
  const auto [head, tail, number] =
      UTL_READBLOCK(ctx, {.label = "CONTROL_DATA", .inunit = in, .iout = iout});
  // Cleared first, so a block without OUTNAME leaves the name empty.
  options.outname.clear();
  if (number > 0) {
    UTL_FILTER_C(ctx, head, iout, "OUTNAME", options.outname);
  }
}

}  // namespace kalvorin
