// The dependents module's storage and the queries the reporting Parts use.
#include "dependents/dependent_tables.h"

#include "base/stop.h"
#include "base/text_util.h"

namespace kalvorin {

// Looks groups up by name and tells, for an entry number, its group and plot symbol. GroupFinder
// indexes upper-cased names without trailing blanks, and emplace keeps the first of equal names.
// It holds a reference to the caller's vector, which must outlive it and keep its order.
// DEP_GET_GROUP takes a name from the state and hands it to DEP_GET_PLOTSYMBOL, whose comparison
// heeds case.
GroupFinder::GroupFinder(const std::vector<DependentGroup>& groups) : groups_(groups) {
  for (std::size_t g = 0; g < groups.size(); ++g) {
    index_.emplace(to_upper(trim_right(groups[g].GROUPNAME)), g);
  }
}

const DependentGroup* GroupFinder::find(std::string_view name) const {
  auto it = index_.find(to_upper(trim_right(name)));
  return it == index_.end() ? nullptr : &groups_[it->second];
}

int DEP_GET_PLOTSYMBOL(const std::vector<DependentGroup>& groups, std::string_view group,
                       int default_symbol) {
  // Names compare as blank-padded texts: trailing blanks do not count.
  std::string_view wanted = trim_right_view(group);
  for (const DependentGroup& g : groups) {
    if (trim_right_view(g.GROUPNAME) == wanted) return g.PLOTSYMBOL;
  }
  return default_symbol;
}

EntryGroup DEP_GET_GROUP(RunContext& ctx, const DependentState& state, int i,
                         std::string_view depset) {
  EntryGroup found;
  if (i < 1) return found;
  const std::string set = to_upper(trim(depset));
  if (set == "ALL") {
    if (i <= static_cast<int>(state.entry_group.size())) found.group = state.entry_group[i - 1];
  } else if (set == "USED") {
    if (i <= static_cast<int>(state.table.size())) found.group = state.table[i - 1].group;
  } else {
    set_error_text(ctx,
                   "Programmer error in call to DEP_GET_GROUP: Argument DEPSET must be either ALL "
                   "or USED.");
    UTL_STOP(ctx);
  }
  // A named group missing from the table gets symbol 1, not -1.
  if (!found.group.empty()) found.plotsymbol = DEP_GET_PLOTSYMBOL(state.groups, found.group, 1);
  return found;
}

}  // namespace kalvorin
