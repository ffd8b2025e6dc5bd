// The screening's OPTIONS keywords and the check of the sampled ranges.
#include "screening/morris_options.h"

#include <limits>

#include "base/diagnostics.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/filters.h"
#include "input/number_format.h"
#include "platform/output.h"

namespace kalvorin {
namespace {

// The shortest form that reads back as the same double, so a message shows the bound exactly, such
// as 2.0.
std::string number_text(double value) {
  std::string text;
  append_shortest(text, value);
  return text;
}

// Each message on IOUT as an ERROR line and on standard error; then the stop
// when there was any.
void stop_on_errors(RunContext& ctx, const std::vector<std::string>& errors, int iout) {
  // An empty list is the normal case, which lets callers pass their list without testing it first.
  if (errors.empty()) return;
  write_line(ctx, iout, "");
  for (const std::string& error : errors) {
    write_line(ctx, iout, " ERROR: " + error);
    write_error_line(ctx, error);
  }
  // The count is right-aligned in six columns after one blank, so two errors print as six blanks
  // and a 2.
  write_line(ctx, iout,
             " " + edit_I(static_cast<int>(errors.size()), 6) +
                 " Error(s) encountered -- STOP EXECUTION (GLOBAL = MORRIS)");
  UTL_STOP(ctx);
}

}  // namespace

// Starts from the values already in options, which a keyword that is absent leaves as they are.
// Errors are collected and reported together, so a user sees each bad keyword in one run.
void read_screening_options(RunContext& ctx, const KeyItemListPtr& head, int iout,
                            ScreeningOptions& options) {
  // The method does not start from options.morris: without the keyword it is NONE, and an earlier
  // true setting is cleared.
  std::string global = "NONE";
  // The filter reads an int, so the wider seed passes through a local variable and is copied back.
  int seed = static_cast<int>(options.seed);
  UTL_FILTER_C(ctx, head, iout, "GLOBAL", global);
  UTL_FILTER_I(ctx, head, iout, "MORRIS_TRAJECTORIES", options.trajectories);
  UTL_FILTER_I(ctx, head, iout, "MORRIS_LEVELS", options.levels);
  UTL_FILTER_I(ctx, head, iout, "SEED", seed);
  options.seed = seed;

  std::vector<std::string> errors;
  // Case and outer blanks do not matter in the comparison, while the message below shows the word
  // in the user's own case.
  const std::string method = to_upper(trim(global));
  if (method != "NONE" && method != "MORRIS") {
    errors.push_back("GLOBAL = \"" + trim(global) +
                     "\" in the OPTIONS block is not a method: give NONE or MORRIS");
  }
  options.morris = method == "MORRIS";
  // This check and the next apply with GLOBAL = NONE too, so a bad number stops the run even when
  // no screening is asked for.
  if (options.trajectories < 2) {
    errors.push_back("MORRIS_TRAJECTORIES = " + std::to_string(options.trajectories) +
                     " in the OPTIONS block: the spread of the effects needs at least 2");
  }
  // The lower limit also catches 0 and negative even numbers, which the remainder test would let
  // through.
  if (options.levels < 2 || options.levels % 2 != 0) {
    errors.push_back("MORRIS_LEVELS = " + std::to_string(options.levels) +
                     " in the OPTIONS block: give an even number, at least 2");
  }
  stop_on_errors(ctx, errors, iout);
}

std::vector<std::string> range_errors(const std::vector<ParameterRange>& ranges) {
  constexpr double missing_bound = std::numeric_limits<double>::max();
  std::vector<std::string> errors;
  for (const ParameterRange& r : ranges) {
    const std::string who = "Parameter \"" + trim(r.name) + "\"";
    // An unset bound is recognised by exact equality, so the largest double cannot serve as a real
    // bound.
    const bool no_lower = r.lower == missing_bound;
    const bool no_upper = r.upper == missing_bound;
    // Missing bounds are tested first: an unset upper bound would otherwise pass as a very large
    // one. The branches exclude each other, so a range gets one message at most.
    if (no_lower || no_upper) {
      errors.push_back(who + " has no " +
                       (no_lower && no_upper ? "LOWERBOUND and no UPPERBOUND"
                        : no_lower           ? "LOWERBOUND"
                                             : "UPPERBOUND") +
                       " in PARAMETER_DATA: GLOBAL = MORRIS samples every adjustable parameter "
                       "between its two bounds");
    } else if (!(r.lower < r.upper)) {
      // The negated comparison also catches equal bounds and a NaN, for which a plain "lower >=
      // upper" would be false.
      errors.push_back(who + ": LOWERBOUND " + number_text(r.lower) + " is not below UPPERBOUND " +
                       number_text(r.upper));
    } else if (r.log && !(r.lower > 0.0)) {
      // With lower below upper already settled, a positive lower bound is enough to make both
      // logarithms exist.
      errors.push_back(who + " is log-transformed (LN = 1) but its LOWERBOUND " +
                       number_text(r.lower) + " is not above 0");
    }
  }
  return errors;
}

void check_screening_ranges(RunContext& ctx, const ScreeningOptions& options,
                            const std::vector<ParameterRange>& ranges, int iout) {
  // Without the screening the bounds are not used, so parameters may leave them unset.
  if (!options.morris) return;
  stop_on_errors(ctx, range_errors(ranges), iout);
}

}  // namespace kalvorin
