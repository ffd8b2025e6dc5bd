// Weights from statistics and the table of used observations.
#include "dependents/weights.h"

#include "base/stop.h"
#include "base/text_util.h"
#include "dependents/dependent_input.h"
#include "dependents/dependent_tables.h"
#include "equations/equation_store.h"
#include "input/filters.h"
#include "input/free_value.h"
#include "input/number_format.h"
#include "platform/output.h"

namespace kalvorin {

namespace {

// Writes MSG to the output file and stops with it on the console as well,
// from column 2 in both.
[[noreturn]] void stop_with(RunContext& ctx, int iout, const std::string& msg) {
  const std::string line = " " + msg;
  write_line(ctx, iout, line);
  UTL_STOP(ctx, line);
}

bool has_pair(const KeyItemList& entry, std::string_view keyitem) {
  return first_pair(entry, keyitem) != nullptr;
}

// The filters, for a keyitem the entry holds: one without it leaves the
// target as it is, and most of an entry's keyitems are absent.
void filter_c(RunContext& ctx, const KeyItemListPtr& entry, int iout, std::string_view keyitem,
              std::string& target, std::size_t length = kValueLength) {
  if (has_pair(*entry, keyitem)) UTL_FILTER_C(ctx, entry, iout, keyitem, target, 1, length);
}

void filter_d(RunContext& ctx, const KeyItemListPtr& entry, int iout, std::string_view keyitem,
              double& target) {
  if (has_pair(*entry, keyitem)) UTL_FILTER_D(ctx, entry, iout, keyitem, target);
}

// The values of one observation entry as the filters read them.
struct EntryValues {
  std::string name;
  std::string group;
  bool has_group = false;
  // Tells a missing observed value from a given 0.
  bool has_observed = false;
  double observed = 0.0;
  // Stays at kNotGiven when the entry has no statistic, which the checks on uncorrelated rows test
  // for.
  double statistic = kNotGiven;
  bool has_statflag = false;
  std::string statflag;
  std::string equation;
  bool nondetect = false;
  double wtosconstant = 0.0;
  // Stands for "not assigned" until the table row is filled, where a CV entry has it replaced by
  // OBS or CONVERTOS.
  std::string wtosuse = "DEFAULT";
};

// Starts from fresh values for every entry, so nothing carries over from the one before. Where
// several keyitems feed one field, the one read last wins, whatever their order in the entry:
// PREDNAME over OBSNAME, REFVALUE over OBSVALUE over VALUE, MEASSTATISTIC over STATISTIC and
// MEASSTATFLAG over STATFLAG.
EntryValues read_entry(RunContext& ctx, const KeyItemListPtr& entry, int iout) {
  EntryValues v;
  filter_c(ctx, entry, iout, "OBSNAME", v.name, kDependentNameLength);
  filter_c(ctx, entry, iout, "PREDNAME", v.name, kDependentNameLength);
  v.name = trim_right(v.name);
  v.has_group = first_value(*entry, "GROUPNAME", v.group);
  // Upper case and cut to length, because this name is also stored in the table row, where later
  // comparisons heed case.
  v.group = to_upper(trim_right(v.group)).substr(0, kGroupNameLength);
  for (const char* key : {"VALUE", "OBSVALUE", "REFVALUE"}) {
    if (has_pair(*entry, key)) {
      v.has_observed = true;
      UTL_FILTER_D(ctx, entry, iout, key, v.observed);
    }
  }
  filter_d(ctx, entry, iout, "STATISTIC", v.statistic);
  filter_d(ctx, entry, iout, "MEASSTATISTIC", v.statistic);
  for (const char* key : {"STATFLAG", "MEASSTATFLAG"}) {
    if (has_pair(*entry, key)) {
      v.has_statflag = true;
      UTL_FILTER_C(ctx, entry, iout, key, v.statflag, 1, 6);
    }
  }
  v.statflag = to_upper(trim_right(v.statflag));
  filter_c(ctx, entry, iout, "EQUATION", v.equation);
  std::string nondetect;
  filter_c(ctx, entry, iout, "NONDETECT", nondetect);
  // Anything but a true word, an unreadable one included, leaves it off.
  bool nondetect_flag = false;
  v.nondetect = read_logical_word(trim(nondetect), nondetect_flag) && nondetect_flag;
  filter_d(ctx, entry, iout, "WTOSCONSTANT", v.wtosconstant);
  filter_c(ctx, entry, iout, "WTOSUSE", v.wtosuse, 9);
  v.wtosuse = to_upper(trim(v.wtosuse));
  // DEFAULT has to pass although the message does not list it: it is the value of an entry without
  // WTOSUSE.
  if (v.wtosuse != "DEFAULT" && v.wtosuse != "OBS" && v.wtosuse != "CONVERTOS" &&
      v.wtosuse != "SIM" && v.wtosuse != "NONE") {
    stop_with(ctx, iout, "IF ASSIGNED, WTOSUSE must be: CONVERTOS, OBS, SIM, or NONE");
  }
  return v;
}

}  // namespace

// Turns the statistic into a weight according to its flag, then applies the multiplier and takes
// the reciprocal as variance. VAR 4, SD 2 and CV 0.1 of an observed 20 all give weight 0.25; WT is
// taken as it is and SQRWT is squared. Problems are written to the output and reported by false,
// without stopping, so that the caller can go on to further entries. After false the two results
// are not to be used: for a bad flag, WEIGHT still derives from what the caller passed in.
bool UTL_CALCWEIGHT(RunContext& ctx, int iunit, const WeightStatistic& given, double& weight,
                    double& variance) {
  const std::string quoted = "\"" + std::string(trim_right_view(given.name)) + "\"";
  // Tested first, as kNotGiven is an ordinary large number that the formulas below would accept.
  if (given.statistic == kNotGiven) {
    write_line(ctx, iunit, " *** ERROR: Weight not assigned for " + quoted);
    weight = kNotGiven;
    variance = kNotGiven;
    return false;
  }
  bool ok = true;
  const double value = given.statistic;
  const std::string flag = to_upper(trim_right(given.statflag));
  if (flag == "VAR" || flag == "SD") {
    if (value == 0.0) {
      write_line(ctx, iunit, " *** ERROR: Variance = 0.0 for " + quoted);
      ok = false;
    } else {
      weight = flag == "VAR" ? 1.0 / value : 1.0 / (value * value);
    }
  } else if (flag == "CV") {
    // CV is relative to the observed value: 0.05 of an observed 100 is a standard deviation of 5
    // and a weight of 0.04.
    const double sd = value * given.observed;
    if (sd == 0.0) {
      write_line(ctx, iunit,
                 " *** Error: STATFLAG cannot be CV for dependent " + quoted +
                     " because observed value is zero");
      ok = false;
    } else {
      weight = 1.0 / (sd * sd);
    }
  } else if (flag == "WT") {
    weight = value;
  } else if (flag == "SQRWT") {
    weight = value * value;
  } else if (is_blank(flag)) {
    write_line(ctx, iunit, " *** ERROR: No STATFLAG entered for " + quoted);
    ok = false;
  } else {
    write_line(ctx, iunit, " *** ERROR: Invalid STATFLAG \"" + flag + "\" for " + quoted);
    ok = false;
  }
  // Weight 0.25 with multiplier 2 becomes 0.5, and the variance falls from 4 to 2.
  weight *= given.multiplier;
  // A multiplier of 0 gives an infinite variance: the observation then has
  // weight 0 in the inverse.
  variance = 1.0 / weight;
  return ok;
}

// Walks the entries once with four counters: k numbers the entry and indexes the used and derived
// flags, w is the next table row, and idirect and iderived fill the name lists. A used entry
// becomes a row, gets its variance unless its group is correlated, and has its equation installed
// if it is derived. The flags, the counts and the sized name lists must be ready in STATE
// beforehand. Returns the names in the order of the rows.
std::vector<std::string> DEP_INI_FILTERLIST(RunContext& ctx, DependentState& state,
                                            EquationStore& equations, std::string_view defgroup,
                                            int iout, int ieqnoffset) {
  if (!state.allocated) UTL_PROGRAMMER_ERROR(ctx, "DEP_INI_FILTERLIST");
  const int ndep = state.ndep;
  // Clears rows of an earlier call too, so fields not set below hold their defaults.
  state.table.assign(ndep, DependentRow{});
  std::vector<std::string> names(ndep);
  const GroupFinder finder(state.groups);
  // May be null when the table has no such group; the uses below allow for that.
  const DependentGroup* default_group = finder.find(defgroup);

  int nerr = 0;
  int w = 0;
  int idirect = 0;
  int iderived = 0;
  int k = 0;
  for (KeyItemListPtr entry = state.entries; entry && k < state.nread;
       entry = entry->NEXTLIST, ++k) {
    const EntryValues v = read_entry(ctx, entry, iout);
    const DependentGroup* group = v.has_group ? finder.find(v.group) : default_group;
    const bool derived = state.entry_derived[k];
    // Names are stored for unused entries as well, so this has to come before the test that skips
    // them.
    if (derived) {
      state.derived_names[iderived] = v.name;
      state.derived_equations[iderived] = v.equation;
      ++iderived;
    } else {
      state.direct_names[idirect++] = v.name;
    }
    if (!state.entry_used[k]) continue;
    // Guards the table, which has ndep rows, against more used flags than were counted.
    if (w >= ndep) UTL_PROGRAMMER_ERROR(ctx, "DEP_INI_FILTERLIST");

    // A missing observed value would otherwise be taken silently from the
    // entry before.
    if (!v.has_observed) {
      write_line(ctx, iout,
                 " Error: No observed value (VALUE, OBSVALUE or REFVALUE) given for "
                 "dependent \"" +
                     v.name + "\"");
      UTL_STOP(ctx);
    }
    DependentRow& row = state.table[w];
    row.name = v.name;
    row.observed = v.observed;
    row.statistic = v.statistic;
    row.group = v.has_group ? v.group : std::string(defgroup);
    row.correlated = v.has_group && group && !is_blank(group->COVMATRIX);
    if (v.nondetect) row.nondetect_value = v.observed;

    // Without CV a nonzero WTOSCONSTANT stops the run, so the row keeps 0 there; WTOSUSE is stored
    // as read and may remain DEFAULT.
    if (v.statflag != "CV") {
      if (v.wtosconstant != 0.0) {
        stop_with(ctx, iout, "WEIGHTING WITH NONZERO WTCOSONSTANT REQUIRES StatFlag = CV ");
      }
      row.WTOSUSE = v.wtosuse;
    } else {
      row.WTOSCONSTANT = v.wtosconstant;
      // For CV the choice is settled here: NONE becomes OBS with the constant forced to 0, and
      // DEFAULT depends on the constant, 5 giving CONVERTOS and 0 giving OBS.
      if (v.wtosuse == "NONE") {
        row.WTOSUSE = "OBS";
        row.WTOSCONSTANT = 0.0;
      } else if (v.wtosuse == "DEFAULT") {
        row.WTOSUSE = v.wtosconstant > 0.0 ? "CONVERTOS" : "OBS";
      } else {
        row.WTOSUSE = v.wtosuse;
      }
    }

    // A row of a correlated group needs no statistic of its own and keeps its variance at
    // kNotGiven.
    if (!row.correlated) {
      // Delays the stop until both statistic and flag have been checked, so one run reports both
      // problems.
      bool failed = false;
      const std::string quoted = "\"" + v.name + "\"";
      if (v.statistic == kNotGiven) {
        write_line(ctx, iout, " Error: STATISTIC is undefined for dependent " + quoted);
        failed = true;
      } else if (v.statistic <= 0.0) {
        write_line(ctx, iout, " Error: STATISTIC is non-positive for dependent " + quoted);
        failed = true;
      }
      if (!v.has_statflag) {
        write_line(ctx, iout, " Error: STATFLAG is undefined for dependent " + quoted);
        failed = true;
      }
      if (failed) UTL_STOP(ctx);
      // An unknown group counts as multiplier 1.
      const double multiplier = group ? group->WTMULTIPLIER : 1.0;
      double weight = 0.0;
      if (!UTL_CALCWEIGHT(ctx, iout, {v.name, v.statflag, v.statistic, v.observed, multiplier},
                          weight, row.variance)) {
        // Counted and not stopped on, so the messages for later entries with bad weights still
        // appear.
        ++nerr;
      }
    }

    if (derived) {
      // iderived was already raised for this entry, so the first derived one gets ieqnoffset + 1.
      // Unused derived entries take a number too: with offset 10 and the first of two derived
      // entries unused, the second is installed as 12.
      if (EQN_INI_INSTALL(ctx, equations, ieqnoffset + iderived, v.name, v.equation) != 0) {
        UTL_PRINT_ERROR_TEXT(ctx, iout);
        stop_with(ctx, iout, "EQN_INI_INSTALL reported failure");
      }
    }
    names[w] = v.name;
    ++w;
  }

  // Ends the run once the loop has reported every weight that failed, before a table with unusable
  // variances can reach the caller.
  if (nerr > 0) {
    write_line(ctx, iout, " " + edit_I(nerr, 6) + " ERRORS -- STOP EXECUTION (DEP_INI_FILTERLIST)");
    UTL_STOP(ctx);
  }
  return names;
}

}  // namespace kalvorin
