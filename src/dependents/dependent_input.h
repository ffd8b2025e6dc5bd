// Reading the observation blocks: groups, observations and derived
// observations, the assignment of every entry to a group and the counts.
#ifndef KALVORIN_DEPENDENTS_DEPENDENT_INPUT_H_
#define KALVORIN_DEPENDENTS_DEPENDENT_INPUT_H_

#include <string>
#include <vector>

#include "base/run_context.h"
#include "dependents/dependent_tables.h"
#include "input/key_item_list.h"

namespace kalvorin {

// The counts of a read of the observation blocks.
struct DependentCounts {
  int ncovmatgroups = 0;  // groups that name a variance-covariance matrix
  int ndep = 0;           // used observations
  int nderived = 0;
  int ndirect = 0;
  int nread = 0;  // entries read
};

// Reads OBSERVATION_GROUPS, OBSERVATION_DATA and DERIVED_OBSERVATIONS from
// INUNIT into STATE, which starts empty.
DependentCounts DEP_INI_READ(RunContext& ctx, DependentState& state, int inunit, int iout,
                             bool keep_copy);

// Assigns every entry of STATE to its group, marks derived entries, counts
// the used observations and writes the counts report.
void DEP_INI_COUNT(RunContext& ctx, DependentState& state, int iout);

// Allocates the per-entry work storage for the direct and derived entries.
void DEP_INI_ALLOC(DependentState& state);

// Writes the table of GROUPS to IOUT.
void write_group_table(RunContext& ctx, int iout, const std::vector<DependentGroup>& groups);

// The first pair KEYITEM of ENTRY, or nullptr.
const KeyItemNode* first_pair(const KeyItemList& entry, std::string_view keyitem);

// Value of the first pair KEYITEM of ENTRY; false when there is none.
bool first_value(const KeyItemList& entry, std::string_view keyitem, std::string& value);

// Whether ENTRY defines a derived observation (an EQUATION other than "_").
bool entry_is_derived(const KeyItemList& entry);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_DEPENDENT_INPUT_H_
