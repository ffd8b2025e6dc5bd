// The OPTIONS keywords of the global screening: GLOBAL, MORRIS_TRAJECTORIES,
// MORRIS_LEVELS and SEED, and the check of the parameter ranges it samples.
#ifndef KALVORIN_SCREENING_MORRIS_OPTIONS_H_
#define KALVORIN_SCREENING_MORRIS_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "input/key_item_list.h"

namespace kalvorin {

struct ScreeningOptions {
  bool morris = false;    // GLOBAL = MORRIS (NONE by default)
  int trajectories = 10;  // MORRIS_TRAJECTORIES, r
  int levels = 4;         // MORRIS_LEVELS, p: even
  std::int64_t seed = 1;  // SEED
};

// Reads the four keywords from the OPTIONS entry HEAD. A value that is not
// allowed is written to IOUT and standard error, and stops the run.
void read_screening_options(RunContext& ctx, const KeyItemListPtr& head, int iout,
                            ScreeningOptions& options);

// The range of each adjustable parameter as the screening samples it.
struct ParameterRange {
  std::string name;
  double lower = 0.0;
  double upper = 0.0;
  bool log = false;  // sampled in the logarithm of the range
};

// One message for each range that cannot be sampled: a bound missing (at
// the largest double, the default of an unset bound), lower not below upper,
// or a lower bound not above 0 when the parameter is log-transformed.
std::vector<std::string> range_errors(const std::vector<ParameterRange>& ranges);

// With GLOBAL = MORRIS: writes every error of RANGES to IOUT and standard
// error, then stops the run when there was one.
void check_screening_ranges(RunContext& ctx, const ScreeningOptions& options,
                            const std::vector<ParameterRange>& ranges, int iout);

}  // namespace kalvorin

#endif  // KALVORIN_SCREENING_MORRIS_OPTIONS_H_
