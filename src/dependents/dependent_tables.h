// The observation groups, the observation entries as read and the table of
// used observations: what the dependents module reads, in a value that its
// caller owns.
#ifndef KALVORIN_DEPENDENTS_DEPENDENT_TABLES_H_
#define KALVORIN_DEPENDENTS_DEPENDENT_TABLES_H_

#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/run_context.h"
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

// Everything the module's initialisation reads and builds; the caller keeps
// it while it needs it and drops it after.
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

// PLOTSYMBOL of the first of GROUPS named exactly GROUP, else DEFAULT_SYMBOL.
int DEP_GET_PLOTSYMBOL(const std::vector<DependentGroup>& groups, std::string_view group,
                       int default_symbol);

// The group of an entry and the group's plot symbol.
struct EntryGroup {
  std::string group;    // blank when there is no such entry
  int plotsymbol = -1;  // -1 when there is no such entry
};

// Group of entry I of STATE: DEPSET "ALL" counts the entries as read,
// "USED" the rows of the table.
EntryGroup DEP_GET_GROUP(RunContext& ctx, const DependentState& state, int i,
                         std::string_view depset = "ALL");

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_DEPENDENT_TABLES_H_
