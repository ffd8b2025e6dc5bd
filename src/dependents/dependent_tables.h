// The observation groups, the observation entries as read and the table of
// used observations: the dependents module's own storage for the run.
#ifndef KALVORIN_DEPENDENTS_DEPENDENT_TABLES_H_
#define KALVORIN_DEPENDENTS_DEPENDENT_TABLES_H_

#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "input/key_item_list.h"

namespace kalvorin {

inline constexpr std::size_t kDependentNameLength = 20;
inline constexpr const char* kDefaultObservationGroup = "DefaultObs";
// Stands for a statistic or weight that was never given.
inline constexpr double kNotGiven = std::numeric_limits<double>::max();

// One row of the group table.
struct DependentGroup {
  std::string GROUPNAME = kDefaultObservationGroup;  // upper case once read from the block
  int members = 0;
  bool USEFLAG = true;
  int PLOTSYMBOL = 1;
  double WTMULTIPLIER = 1.0;
  std::string COVMATRIX;  // blank: the group is uncorrelated
  int type = 0;           // 1 observation group when used, else 0
};

// One used observation.
struct DependentRow {
  std::string name;
  double observed = 0.0;
  double statistic = kNotGiven;
  double variance = kNotGiven;  // kNotGiven for an observation of a correlated group
  std::string group;
  bool correlated = false;
  double nondetect_value = 0.0;
  double WTOSCONSTANT = 0.0;
  std::string WTOSUSE;
};

// Finds groups by name without regard to case; the first of equal names
// wins, as a search from the top of the table would find it.
class GroupFinder {
 public:
  explicit GroupFinder(const std::vector<DependentGroup>& groups);
  // The group named NAME, or nullptr.
  const DependentGroup* find(std::string_view name) const;

 private:
  const std::vector<DependentGroup>& groups_;
  std::unordered_map<std::string, std::size_t> index_;
};

// Everything the module keeps between its initialisation and DEP_CLN.
struct DependentState {
  std::vector<DependentGroup> groups;
  KeyItemListPtr entries;       // observation entries with group values inserted
  KeyItemListPtr entries_copy;  // the entries as read
  int nread = 0;
  int ndirect = 0;
  int nderived = 0;
  int ndep = 0;
  // Per entry read, in input order.
  std::vector<std::string> entry_group;
  std::vector<bool> entry_used;
  std::vector<bool> entry_derived;
  // Work storage of DEP_INI_ALLOC: names of the direct entries, names and
  // equations of the derived ones.
  bool allocated = false;
  std::vector<std::string> direct_names;
  std::vector<std::string> derived_names;
  std::vector<std::string> derived_equations;
  std::vector<DependentRow> table;
};

// The module's state; other subsystems read the table through it.
DependentState& dependent_state();
const std::vector<DependentRow>& dependent_table();

// PLOTSYMBOL of the first group named exactly GROUP, else DEFAULT_SYMBOL.
int DEP_GET_PLOTSYMBOL(std::string_view group, int default_symbol);

// Group and plot symbol of entry I: DEPSET "ALL" counts the entries as read,
// "USED" the rows of the table. Blank and -1 when there is no such entry.
void DEP_GET_GROUP(int i, std::string& group, int& plotsymbol, std::string_view depset = "ALL");

// Releases all of the module's storage.
void DEP_CLN();

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_DEPENDENT_TABLES_H_
