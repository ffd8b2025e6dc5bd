// Reading the observation blocks and counting the observations.
#include "dependents/dependent_input.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "dependents/dependent_tables.h"
#include "input/block_reader.h"
#include "input/filters.h"
#include "input/number_format.h"
#include "platform/output.h"

namespace kalvorin {

namespace {

// Turns the observation blocks of an input unit into the group table, the entry list and the
// counts in a DependentState. DEP_INI_READ drives the work: it reads the groups, then the direct
// and derived observations into one list, stops on repeated names, and merges the group
// information into the entries. DEP_INI_COUNT then walks that list, ties each entry to a group by
// name and fills the per-entry arrays, which share the list's order. DEP_INI_ALLOC relies on the
// counts left by that pass. The small lookup functions at namespace level read single keyword
// pairs from an entry.
const std::vector<std::string> kObservationColumns = {"OBSNAME",  "OBSVALUE",  "STATISTIC",
                                                      "STATFLAG", "GROUPNAME", "EQUATION"};

void echo_list(RunContext& ctx, int iout, const char* title, const KeyItemListPtr& head) {
  write_line(ctx, iout, "");
  write_line(ctx, iout, std::string(" ") + title);
  UTL_WRITELIST(ctx, head, iout);
}

// Copies the group entries' values into the group table.
void fill_group_table(RunContext& ctx, int iout, const KeyItemListPtr& grouphead, int nentries,
                      std::vector<DependentGroup>& groups) {
  // The table has at least one row. With no group entries that row keeps the defaults of
  // DependentGroup and the conversion below is skipped.
  const int ngroup = nentries > 0 ? nentries : 1;
  groups.assign(ngroup, DependentGroup{});
  if (nentries > 0) {
    // The arrays are preset because a group may omit a keyword, and the preset then stands. A
    // group given as GROUPNAME=flows USEFLAG=no ends with plot symbol 1 and multiplier 1.0.
    std::vector<std::string> names(ngroup, kDefaultObservationGroup);
    std::vector<bool> useflags(ngroup, true);
    std::vector<int> plotsymbols(ngroup, 1);
    std::vector<double> multipliers(ngroup, 1.0);
    std::vector<std::string> covmatrices(ngroup);
    int nerr = 0;
    UTL_FILTERLIST_C(ctx, grouphead,
                     {.keyitem = "GROUPNAME", .ndim = ngroup, .length = kGroupNameLength}, names);
    UTL_FILTERLIST_L(ctx, grouphead, {"USEFLAG", ngroup}, useflags);
    // The errors of the integer and real conversions are added up and tested after the last
    // filter, so one run reports the bad values of both keywords.
    nerr += UTL_FILTERLIST_I(ctx, grouphead, iout, {"PLOTSYMBOL", ngroup}, plotsymbols).nerr;
    nerr += UTL_FILTERLIST_D(ctx, grouphead, iout, {"WTMULTIPLIER", ngroup}, multipliers).nerr;
    UTL_FILTERLIST_C(ctx, grouphead,
                     {.keyitem = "COVMATRIX", .ndim = ngroup, .length = kGroupNameLength},
                     covmatrices);
    // The filters have named every value that does not convert.
    if (nerr > 0) UTL_STOP(ctx);
    for (int g = 0; g < ngroup; ++g) {
      // Group names are stored in upper case because DEP_INI_COUNT converts the names in the
      // entries the same way before the lookup. The matrix name keeps its case.
      groups[g].GROUPNAME = to_upper(trim_right(names[g]));
      groups[g].USEFLAG = useflags[g];
      groups[g].PLOTSYMBOL = plotsymbols[g];
      groups[g].WTMULTIPLIER = multipliers[g];
      groups[g].COVMATRIX = trim_right(covmatrices[g]);
    }
  }
  // This runs for the default row as well, so the type agrees with USEFLAG on both paths.
  for (DependentGroup& g : groups) g.type = g.USEFLAG ? 1 : 0;
}

// Codes other than 1 and 2 print as UNUSED, which covers the 0 that fill_group_table gives to a
// group with USEFLAG off.
const char* group_type_text(int type) {
  switch (type) {
    case 1:
      return "OBS";
    case 2:
      return "PRED";
    default:
      return "UNUSED";
  }
}

void write_count(RunContext& ctx, int iout, const char* label, int count) {
  write_line(ctx, iout, std::string("  ") + label + edit_I(count, 6));
}

}  // namespace

// The keyword is compared exactly, case included. The returned node belongs to ENTRY and must not
// be used after the entry is released.
const KeyItemNode* first_pair(const KeyItemList& entry, std::string_view keyitem) {
  for (const KeyItemNode* node = entry.FIRSTNODE.get(); node; node = node->NEXTNODE.get())
    if (node->KEYWORD == keyitem) return node;
  return nullptr;
}

// VALUE is left untouched when the keyword is absent, so a caller can preset it.
bool first_value(const KeyItemList& entry, std::string_view keyitem, std::string& value) {
  const KeyItemNode* node = first_pair(entry, keyitem);
  if (node) value = node->STRING;
  return node != nullptr;
}

// An entry with no EQUATION pair is direct. A pair with an empty value is not "_" and therefore
// counts as derived.
bool entry_is_derived(const KeyItemList& entry) {
  // The last EQUATION pair decides, as it does for every filtered value.
  bool derived = false;
  for (const KeyItemNode* node = entry.FIRSTNODE.get(); node; node = node->NEXTNODE.get()) {
    if (node->KEYWORD == "EQUATION") derived = trim(node->STRING) != "_";
  }
  return derived;
}

namespace {

// A second entry of a name would never be filled by the extraction, yet be
// reported as if it were.
void stop_on_repeated_names(RunContext& ctx, int iout, const KeyItemListPtr& entries, int count) {
  // The count only sets the initial number of buckets. It is held at zero or more because a
  // negative value would become a huge size in the cast.
  std::unordered_set<std::string> seen(static_cast<std::size_t>(std::max(count, 0)));
  int errors = 0;
  for (const KeyItemList* entry = entries.get(); entry; entry = entry->NEXTLIST.get()) {
    const KeyItemNode* pair = first_pair(*entry, "OBSNAME");
    if (!pair) continue;
    const std::string name = trim(pair->STRING);
    // The set holds upper-case names, so h1 and H1 collide, while the message shows the spelling
    // that was entered.
    if (!seen.insert(to_upper(name)).second) {
      write_line(ctx, iout,
                 " ERROR: Observation name given more than once: \"" + name + "\" (DEP_INI_READ)");
      ++errors;
    }
  }
  // The stop waits until the whole list has been checked. A name given three times yields two
  // messages, one for each repeat.
  if (errors > 0) UTL_STOP(ctx);
}

}  // namespace

DependentCounts DEP_INI_READ(RunContext& ctx, DependentState& state, int inunit, int iout,
                             bool keep_copy) {
  // Clearing the state first keeps groups, entries and counts of an earlier read from mixing with
  // this one.
  state = DependentState{};

  auto [grouphead, grouptail, ngroupentries] = UTL_READBLOCK(ctx, {.label = "OBSERVATION_GROUPS",
                                                                   .inunit = inunit,
                                                                   .iout = iout,
                                                                   .keyitem = "GROUPNAME",
                                                                   .required = false});
  if (ctx.VERBOSE == 5) echo_list(ctx, iout, "Echo OBSERVATION_GROUPS input:", grouphead);

  fill_group_table(ctx, iout, grouphead, ngroupentries, state.groups);
  if (ctx.VERBOSE == 5) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " OBSERVATION-GROUP INFORMATION (before inserting group information):");
    write_group_table(ctx, iout, state.groups);
  }

  BlockEntries observations = UTL_READBLOCK(ctx, {.label = "OBSERVATION_DATA",
                                                  .inunit = inunit,
                                                  .iout = iout,
                                                  .keyitem = "OBSNAME",
                                                  .default_order = kObservationColumns});
  if (ctx.VERBOSE == 5) echo_list(ctx, iout, "Echo observation input:", observations.head);
  // Passing the first result in makes this call extend it, so the list and its number cover both
  // blocks, with the derived entries last.
  UTL_READBLOCK(ctx,
                {.label = "DERIVED_OBSERVATIONS",
                 .inunit = inunit,
                 .iout = iout,
                 .keyitem = "OBSNAME",
                 .required = false,
                 .default_order = kObservationColumns},
                observations);
  state.entries = observations.head;
  const int nread = observations.number;
  // The check comes after both blocks are joined, so it also finds a derived observation that
  // repeats the name of a direct one.
  stop_on_repeated_names(ctx, iout, state.entries, nread);
  // The copy has to be taken before UTL_GROUPLIST changes the entries, so that it holds them
  // without the inserted group information.
  if (keep_copy) UTL_COPYLIST(state.entries, state.entries_copy);
  if (ctx.VERBOSE == 5) echo_list(ctx, iout, "Echo observation input:", state.entries);

  UTL_GROUPLIST(ctx, kDefaultObservationGroup, grouphead, iout, state.entries, ngroupentries,
                nread);
  // The group list was needed up to the merge above. From here on the group values come from
  // state.groups.
  UTL_RELEASELIST(grouphead);
  if (ctx.VERBOSE == 5) {
    echo_list(ctx, iout, "Observations after inserting group information:", state.entries);
  }

  DependentCounts counts;
  // Groups are counted by their matrix name alone, so a group with USEFLAG off is included.
  for (const DependentGroup& g : state.groups) {
    if (!is_blank(g.COVMATRIX)) ++counts.ncovmatgroups;
  }
  // DEP_INI_COUNT sizes its arrays and bounds its loop by nread, so this must be set before the
  // call.
  state.nread = nread;
  DEP_INI_COUNT(ctx, state, iout);
  counts.ndep = state.ndep;
  counts.nderived = state.nderived;
  counts.ndirect = state.ndirect;
  counts.nread = nread;
  if (ctx.VERBOSE == 5) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " DEPENDENT-GROUP INFORMATION:");
    write_group_table(ctx, iout, state.groups);
  }
  return counts;
}

// Members and totals restart at zero, so a repeated call does not add to the previous counts. The
// entries and groups themselves are not altered, apart from the member counts.
void DEP_INI_COUNT(RunContext& ctx, DependentState& state, int iout) {
  state.entry_group.assign(state.nread, std::string());
  state.entry_used.assign(state.nread, false);
  state.entry_derived.assign(state.nread, false);
  for (DependentGroup& g : state.groups) g.members = 0;
  state.nderived = 0;
  state.ndirect = 0;

  const GroupFinder finder(state.groups);
  int k = 0;
  // The second condition keeps k within the arrays even if the list is longer than nread.
  for (const KeyItemList* entry = state.entries.get(); entry && k < state.nread;
       entry = entry->NEXTLIST.get(), ++k) {
    std::string group;
    // The name is brought to the form used in the group table: upper case, without trailing blanks
    // and cut to the same length. "Conc" thus finds CONC. The default name is used as it stands.
    if (first_value(*entry, "GROUPNAME", group)) {
      group = to_upper(trim_right(group)).substr(0, kGroupNameLength);
    } else {
      group = kDefaultObservationGroup;
    }
    state.entry_group[k] = group;
    const DependentGroup* found = finder.find(group);
    if (found) {
      // The finder returns a const pointer into state.groups. Its distance from the first element
      // gives the index for a writable reference, so the vector must not be resized while the
      // finder is in use.
      DependentGroup& g = state.groups[found - state.groups.data()];
      ++g.members;
      state.entry_used[k] = g.USEFLAG;
    } else if (ctx.VERBOSE >= 1) {
      // An entry without a group keeps entry_used false and joins no member count, but it is still
      // counted below as direct or derived.
      write_line(ctx, iout, " *** Warning: Group not found: \"" + group + "\"");
    }
    state.entry_derived[k] = entry_is_derived(*entry);
    if (state.entry_derived[k]) {
      ++state.nderived;
    } else {
      ++state.ndirect;
    }
  }

  state.ndep = 0;
  // Unused groups keep their member count but add nothing here. With 1 used, 1 unused and 2 used
  // members in three groups, ndep is 3.
  for (const DependentGroup& g : state.groups) {
    if (g.USEFLAG) state.ndep += g.members;
  }

  write_line(ctx, iout, "");
  write_line(ctx, iout, " OBSERVATIONS");
  write_count(ctx, iout, "Total number of observations read---------", state.nread);
  write_count(ctx, iout, "Number of directly extracted observations-", state.ndirect);
  write_count(ctx, iout, "Number of observations to be derived------", state.nderived);
  write_count(ctx, iout, "Number of observations to be used---------", state.ndep);
  write_line(ctx, iout, "");
}

// DEP_INI_COUNT must have run before this, since its two counts set the sizes. Names and equations
// from an earlier allocation are replaced by empty strings.
void DEP_INI_ALLOC(DependentState& state) {
  state.direct_names.assign(state.ndirect, std::string());
  state.derived_names.assign(state.nderived, std::string());
  state.derived_equations.assign(state.nderived, std::string());
  state.allocated = true;
}

void write_group_table(RunContext& ctx, int iout, const std::vector<DependentGroup>& groups) {
  write_line(ctx, iout, "");
  write_line(ctx, iout,
             std::string(15, ' ') + "NUM. OF" + std::string(9, ' ') + "PLOT" + std::string(5, ' ') +
                 "WEIGHT" + std::string(4, ' ') + "COV. MATRIX" + std::string(5, ' ') + "DEP.");
  write_line(ctx, iout, " GROUP NAME    MEMBERS  USE?  SYMBOL  MULTIPLIER  IF CORRELATED   TYPE");
  write_line(ctx, iout,
             " " + std::string(12, '-') + "  " + std::string(7, '-') + "  " + std::string(4, '-') +
                 "  " + std::string(6, '-') + "  " + std::string(10, '-') + "  " +
                 std::string(13, '-') + "  " + std::string(6, '-'));
  for (const DependentGroup& g : groups) {
    // The fixed blanks keep the values under the dashes. The flag takes 3 + 1 + 4 characters,
    // equal to the 4 dashes of its column with a gap of 2 on each side.
    std::string line = " " + fit(g.GROUPNAME, 12) + "  " + edit_I(g.members, 7) + "   " +
                       (g.USEFLAG ? "T" : "F") + "    " + edit_I(g.PLOTSYMBOL, 6) + "  " +
                       edit_G(g.WTMULTIPLIER, 10, 3) + "  " + fit(g.COVMATRIX, 12) + "   " +
                       fit(group_type_text(g.type), 6);
    write_line(ctx, iout, line);
  }
}

}  // namespace kalvorin
