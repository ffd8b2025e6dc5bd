// Reading the observation blocks: groups, observations and derived
// observations, the assignment of every entry to a group and the counts.
#ifndef KALVORIN_DEPENDENTS_DEPENDENT_INPUT_H_
#define KALVORIN_DEPENDENTS_DEPENDENT_INPUT_H_

#include <string>

#include "input/key_item_list.h"

namespace kalvorin {

// Reads OBSERVATION_GROUPS, OBSERVATION_DATA and DERIVED_OBSERVATIONS from
// INUNIT (IDTYPE must be 1, observations). NCOVMATGROUPS counts the groups
// that name a variance-covariance matrix; NDEP the used observations.
void DEP_INI_READ(int idtype, int inunit, int iout, int& ncovmatgroups, int& ndep, int& nderived,
                  int& ndirect, int& nread, bool keep_copy);

// Assigns every entry to its group, marks derived entries, counts the used
// observations and writes the counts report.
void DEP_INI_COUNT(int iout);

// Allocates the per-entry work storage for the direct and derived entries.
void DEP_INI_ALLOC();

// Writes the group table to IOUT.
void write_group_table(int iout);

// Value of the first pair KEYITEM of ENTRY; false when there is none.
bool first_value(const KeyItemList& entry, std::string_view keyitem, std::string& value);

// Whether ENTRY defines a derived observation (an EQUATION other than "_").
bool entry_is_derived(const KeyItemList& entry);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_DEPENDENT_INPUT_H_
