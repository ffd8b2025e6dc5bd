// Parameter definition: the parameter blocks merged, checked and tabulated.
#include "driver/parameters.h"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/block_reader.h"
#include "input/filters.h"
#include "input/number_format.h"
#include "platform/output.h"

namespace kalvorin {

namespace {

// Marks a value that was not given: MAININIT fills the values with it and later takes a parameter
// as assigned when its value differs from it.
constexpr double kLargest = std::numeric_limits<double>::max();
// For a double, min() is the smallest positive normal number, not the most negative one, so a
// BSCAL left at this default passes the check for BSCAL<0.
constexpr double kSmallestNormal = std::numeric_limits<double>::min();
// Both the length asked for when names and groups are read and the width of their columns in the
// tables.
constexpr std::size_t kNameLength = 12;

void heading(RunContext& ctx, int iout, const std::string& text) {
  write_line(ctx, iout, "");
  write_line(ctx, iout, " " + text);
}

void echo(RunContext& ctx, int iout, const std::string& title, const KeyItemListPtr& head) {
  heading(ctx, iout, title);
  UTL_WRITELIST(ctx, head, iout);
}

std::string flag(bool value) { return value ? "T" : "F"; }

std::string hyphens(int n) { return std::string(static_cast<std::size_t>(n), '-'); }

// Name, group and the three values: the columns both tables share.
std::string common_columns(const ParameterTable& p, std::size_t i) {
  std::string row = " " + fit(p.name[i], kNameLength) + " " + fit(p.group[i], kNameLength);
  for (double v : {p.value[i], p.lower_bound[i], p.upper_bound[i]}) row += "  " + edit_G(v, 13, 6);
  return row;
}

// The widths follow common_columns: 12 for name and group, 13 for each value, with two blanks
// before a value, 71 columns in all. This header already ends with the two blanks before the next
// column, while the underline does not, so the callers add them there. Change all three together.
const std::string kHeaderStart =
    " Param. name " + std::string(4, ' ') + "Group" + std::string(10, ' ') + "Value" +
    std::string(7, ' ') + "Lower bound" + std::string(4, ' ') + "Upper bound" + std::string(3, ' ');
const std::string kUnderlineStart = " " + hyphens(12) + " " + hyphens(12) + "  " + hyphens(13) +
                                    "  " + hyphens(13) + "  " + hyphens(13);

void write_parameter_table(RunContext& ctx, int iout, const ParameterTable& p) {
  heading(ctx, iout, "PARAMETER INFORMATION:");
  write_line(ctx, iout, kHeaderStart + "Adj.?  Assigned?  LN    BSCAL");
  write_line(ctx, iout,
             kUnderlineStart + "  " + hyphens(5) + "  " + hyphens(9) + "  --  " + hyphens(10));
  for (std::size_t i = 0; i < p.name.size(); ++i)
    write_line(ctx, iout,
               common_columns(p, i) + "    " + flag(p.adjustable[i]) + "        " +
                   flag(p.assigned[i]) + "      " + edit_I(p.ln[i], 2) + "  " +
                   edit_G(p.bscal[i], 10, 3));
}

void write_adjustable_table(RunContext& ctx, int iout, const ParameterTable& p) {
  heading(ctx, iout, "INFORMATION FOR ADJUSTABLE PARAMETERS:");
  write_line(ctx, iout, kHeaderStart + "Par. no.  LN    BSCAL");
  write_line(ctx, iout, kUnderlineStart + "  " + hyphens(8) + "  --  " + hyphens(10));
  // IPTR holds parameter numbers counted from 1, hence the subtraction. If only the second
  // parameter is adjustable, IPTR is {2}, and the row shows number 2 with the data at index 1.
  for (int number : p.iptr) {
    std::size_t i = static_cast<std::size_t>(number - 1);
    write_line(ctx, iout,
               common_columns(p, i) + "  " + edit_I(number, 6) + "    " + edit_I(p.ln[i], 2) +
                   "  " + edit_G(p.bscal[i], 10, 3));
  }
}

}  // namespace

// Works in three stages: the blocks are read and merged into one list, the list is filtered into
// arrays that already hold defaults, and the arrays are checked and tabulated. VERBOSE must be set
// beforehand, as it decides on the echoes. Input errors are counted rather than stopping at once,
// so one run reports as many as it can before the stop at the end.
void MAININIT(RunContext& ctx, int in, int iout, ParameterTable& p) {
  p = ParameterTable{};

  BlockEntries groups = UTL_READBLOCK(ctx, {.label = "PARAMETER_GROUPS",
                                                         .inunit = in,
                                                         .iout = iout,
                                                         .keyitem = "GROUPNAME",
                                                         .required = false});
  p.groups_head = std::move(groups.head);
  int ngroups = groups.number;
  if (ctx.VERBOSE == 5) echo(ctx, iout, "Echo Parameter_Groups input:", p.groups_head);

  BlockEntries parameters = UTL_READBLOCK(
      ctx, {.label = "PARAMETER_DATA",
                         .inunit = in,
                         .iout = iout,
                         .keyitem = "PARAMNAME",
                         .default_order = {"PARAMNAME", "GROUPNAME", "STARTVALUE", "ADJUSTABLE"}});
  p.data_head = std::move(parameters.head);
  int npar = parameters.number;
  if (ctx.VERBOSE > 4)
    echo(ctx, iout, "Echo parameter input before inserting group information:", p.data_head);

  UTL_GROUPLIST(ctx, "DefaultPar", p.groups_head, iout, p.data_head, ngroups, npar);
  if (ctx.VERBOSE > 4) {
    echo(ctx, iout, "Echo parameter input after inserting group information:", p.data_head);
    echo(ctx, iout, "Echo Parameter_Groups input after UTL_GROUPLIST:", p.groups_head);
  }

  p.values_head = UTL_READBLOCK(ctx, {.label = "PARAMETER_VALUES",
                                                   .inunit = in,
                                                   .iout = iout,
                                                   .keyitem = "PARAMNAME",
                                                   .required = false,
                                                   .default_order = {"PARAMNAME", "STARTVALUE"}})
                      .head;
  if (ctx.VERBOSE > 4) echo(ctx, iout, "Echo Parameter_Values block:", p.values_head);
  // The filters below read only the PARAMETER_DATA list, so a STARTVALUE from PARAMETER_VALUES
  // counts only through this merge. The group information has been inserted into that list before.
  UTL_MERGELIST(ctx, "PARAMETER_DATA", "PARAMETER_VALUES", p.data_head, p.values_head, iout);
  if (ctx.VERBOSE > 4)
    echo(ctx, iout, "Echo parameter input after merging with Parameter_Values block:", p.data_head);

  // Sizes every per-parameter array to the number of entries and sets the defaults before the
  // filters run. The filters then overwrite what the input gives; template_width and working have
  // no keyword here and keep their zeros.
  const std::size_t n = static_cast<std::size_t>(npar);
  p.name.assign(n, "");
  p.group.assign(n, "DefaultPar");
  p.value.assign(n, kLargest);
  p.lower_bound.assign(n, kLargest);
  p.upper_bound.assign(n, kLargest);
  p.adjustable.assign(n, false);
  p.assigned.assign(n, false);
  p.ln.assign(n, 0);
  p.bscal.assign(n, kSmallestNormal);
  p.isenmethod.assign(n, 1);
  p.perturbrat.assign(n, 0.01);
  p.perturbmin.assign(n, 0.0);
  p.template_width.assign(n, 0);
  p.working.assign(n, 0.0);

  // Only the numeric filters add to this count. Those for names, groups and ADJUSTABLE report
  // nothing to it.
  int errors = 0;
  const KeyItemListPtr& data = p.data_head;
  UTL_FILTERLIST_C(ctx, data,
                   {.keyitem = "PARAMNAME", .ndim = npar, .length = kNameLength}, p.name);
  UTL_FILTERLIST_C(ctx, data,
                   {.keyitem = "GROUPNAME", .ndim = npar, .length = kNameLength}, p.group);
  errors += UTL_FILTERLIST_D(ctx, data, iout, {"STARTVALUE", npar}, p.value).nerr;
  errors +=
      UTL_FILTERLIST_D(ctx, data, iout, {"LOWERBOUND", npar}, p.lower_bound).nerr;
  errors +=
      UTL_FILTERLIST_D(ctx, data, iout, {"UPPERBOUND", npar}, p.upper_bound).nerr;
  UTL_FILTERLIST_L(ctx, data, {"ADJUSTABLE", npar}, p.adjustable);
  errors += UTL_FILTERLIST_I(ctx, data, iout, {"LN", npar}, p.ln).nerr;
  errors += UTL_FILTERLIST_D(ctx, data, iout, {"BSCAL", npar}, p.bscal).nerr;
  errors += UTL_FILTERLIST_I(ctx, data, iout, {"ISENMETHOD", npar}, p.isenmethod).nerr;
  errors += UTL_FILTERLIST_D(ctx, data, iout, {"PERTURBRAT", npar}, p.perturbrat).nerr;
  errors += UTL_FILTERLIST_D(ctx, data, iout, {"PERTURBMIN", npar}, p.perturbmin).nerr;
  // Only the size of PERTURBMIN matters: -0.5 is kept as 0.5.
  for (double& v : p.perturbmin) v = std::fabs(v);

  int nadj = 0;
  // The assigned flag is set before the skip, so it holds for every parameter. The BSCAL check and
  // the reduction of LN to 0 or 1 are for adjustable ones only: LN=3 becomes 1 and LN=-2 becomes 0
  // there, while a parameter that is not adjustable keeps the number as read, and the table shows
  // it so.
  for (std::size_t i = 0; i < n; ++i) {
    p.assigned[i] = p.value[i] != kLargest;
    if (!p.adjustable[i]) continue;
    ++nadj;
    if (p.bscal[i] < 0.0) {
      write_line(ctx, iout, " ERROR: BSCAL<0 for parameter: " + p.name[i]);
      ++errors;
    }
    p.ln[i] = p.ln[i] > 0 ? 1 : 0;
  }

  write_line(ctx, iout, "");
  // Written before the stop below, so that the values read can be seen beside the error messages.
  write_parameter_table(ctx, iout, p);
  UTL_CHECK_NAMES(ctx, iout, npar, p.name);
  // A second entry of a name would never reach the model: the templates
  // and the reports find the first one only.
  std::unordered_set<std::string> seen;
  // Names are compared in upper case, so K1 and k1 clash. Each repeat counts as one error: K1, k1,
  // K1 gives two.
  for (const std::string& name : p.name) {
    if (!seen.insert(to_upper(name)).second) {
      write_line(ctx, iout,
                 " ERROR: Parameter name given more than once in PARAMETER_DATA: " + name);
      ++errors;
    }
  }

  // IPTR gets the numbers of the adjustable parameters in ascending order, and perturbation one
  // zero for each of them. With the flags F, T, T, IPTR is {2, 3} and perturbation has two
  // entries. Without adjustable parameters both stay empty from the reset at the start, and that
  // is a warning, not an error.
  if (nadj > 0) {
    for (std::size_t i = 0; i < n; ++i)
      if (p.adjustable[i]) p.iptr.push_back(static_cast<int>(i + 1));
    p.perturbation.assign(static_cast<std::size_t>(nadj), 0.0);
  } else if (ctx.VERBOSE > 0) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " *** Warning: No parameters for which ADJUSTABLE=\"YES\"");
    write_line(ctx, iout, "");
  }

  write_line(ctx, iout, "");
  // Has to follow the filling of IPTR, which decides the rows of this table.
  if (nadj > 0) write_adjustable_table(ctx, iout, p);

  // Filter errors, negative BSCAL values and repeated names all end here in one stop, after both
  // tables are out.
  if (errors > 0) {
    write_line(ctx, iout,
               " " + edit_I(errors, 6) + " Error(s) encountered -- STOP EXECUTION (MAININIT)");
    UTL_STOP(ctx);
  }
}

}  // namespace kalvorin
