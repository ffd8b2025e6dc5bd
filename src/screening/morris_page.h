// The screening's section of the report page: the objective function's
// effects in the mu*-sigma plane with the parameter names, and the
// parameters ranked by mu*.
#ifndef KALVORIN_SCREENING_MORRIS_PAGE_H_
#define KALVORIN_SCREENING_MORRIS_PAGE_H_

#include <string>
#include <string_view>

#include "screening/morris_effects.h"
#include "screening/morris_files.h"

namespace kalvorin {

// What the section says about the design.
struct MorrisPageFacts {
  int trajectories = 0;
  int levels = 0;
  long long seed = 0;
};

// The section's markup, a heading first; OBJECTIVE holds one series.
std::string morris_page_section(const ScreenedNames& names, const EffectTable& objective,
                                const MorrisPageFacts& facts);

// Puts SECTION at the end of the body of the report page PAGE. False, and
// the page untouched, when PAGE is not a report page.
bool add_page_section(RunContext& ctx, const std::string& page, std::string_view section);

}  // namespace kalvorin

#endif  // KALVORIN_SCREENING_MORRIS_PAGE_H_
