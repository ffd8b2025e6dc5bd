// The two top-level control blocks: OPTIONS and CONTROL_DATA.
#ifndef KALVORIN_DRIVER_OPTIONS_H_
#define KALVORIN_DRIVER_OPTIONS_H_

#include <string>

#include "base/run_context.h"
#include "screening/morris_options.h"

namespace kalvorin {

// The options of the run that the control blocks give (VERBOSE stays the
// run context's setting).
struct RunOptions {
  std::string outname;                     // root name of the data-exchange files
  std::string derivatives_interface_file;  // blank when there is none
  bool report = true;                      // REPORT: write the sensitivity report
  bool resume = false;                     // RESUME: take finished runs from the journal
  ScreeningOptions screening;              // GLOBAL and its keywords
};

// Reads OPTIONS: sets the context's VERBOSE, the derivatives interface file
// name and whether the sensitivity report is written.
void BAS_INI_OPTIONS(RunContext& ctx, int in, int iout, RunOptions& options);

// Sets NCOVMAT to 0 and reads OUTNAME from CONTROL_DATA.
void MAIN_INI_CONTROL(RunContext& ctx, int in, int iout, RunOptions& options, int& ncovmat);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_OPTIONS_H_
