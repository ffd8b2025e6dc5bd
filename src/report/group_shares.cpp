// Shares by observation group. The information of a parameter is taken
// from the weighted unscaled sensitivities (the shares do not depend on the
// scale, and a tiny scale would lose them in underflow).
#include "report/group_shares.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "base/run_context.h"
#include "report/report_file.h"
#include "report/report_number.h"

namespace kalvorin {
namespace {

// Splits the objective function and each parameter's information among the observation groups,
// then writes the shares as CSV. One pass over the observations numbers the groups and sums phi; a
// second pass takes one parameter at a time, weights its column and adds the squares to the groups
// by those numbers. NaN marks a share whose total is zero, and the CSV shows it as an empty field.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

std::vector<GroupShare> group_shares(RunContext& ctx, const SensitivityReportInput& input,
                                     const ObservationInfluence& influence) {
  const auto ndep = input.observations.size();
  const auto nadj = input.parameters.size();
  std::vector<GroupShare> groups;
  std::unordered_map<std::string, std::size_t> index;
  std::vector<std::size_t> group_of(ndep);
  for (std::size_t i = 0; i < ndep; ++i) {
    const std::string& name = input.observations[i].group;
    // The candidate index is the current group count, so a new name gets the slot that the next
    // line appends, and a known name keeps its old one.
    auto [it, added] = index.try_emplace(name, groups.size());
    if (added) groups.push_back({name, 0, 0.0, 0.0, std::vector<double>(nadj, 0.0)});
    group_of[i] = it->second;
    // Taken after the append, which may move the vector's elements.
    GroupShare& g = groups[it->second];
    ++g.observations;
    g.phi += influence.weighted[i] * influence.weighted[i];
  }
  for (GroupShare& g : groups) g.phi_share = influence.phi > 0.0 ? g.phi / influence.phi : kNaN;

  std::vector<double> column(ndep);
  for (std::size_t j = 0; j < nadj; ++j) {
    // Sensitivities lie one parameter after another, ndep values each, so parameter j starts at j
    // * ndep.
    UTL_MATMULVEC_SUB_CDM_ODV_D(ctx, static_cast<int>(ndep), *input.sqrt_weights,
                                input.sensitivities.subspan(j * ndep, ndep), column);
    double total = 0.0;
    for (std::size_t i = 0; i < ndep; ++i) {
      const double a2 = column[i] * column[i];
      groups[group_of[i]].information[j] += a2;
      total += a2;
    }
    for (GroupShare& g : groups) {
      // The division has to wait for the whole column's total. A weighted column (0.5, 0, -4) with
      // its first two rows in one group gives 0.25 / 16.25 and 16 / 16.25.
      g.information[j] = total > 0.0 ? g.information[j] / total : kNaN;
    }
  }
  return groups;
}

void write_groups_csv(RunContext& ctx, const std::string& name, const SensitivityReportInput& input,
                      const std::vector<GroupShare>& groups) {
  ReportFile file(ctx, name);
  std::string& out = file.text();
  append_parameter_names_header(out, "group,observations,phi,phi_share", input);
  for (const GroupShare& g : groups) {
    append_csv_field(out, g.name);
    out.push_back(',');
    out.append(std::to_string(g.observations));
    // No comma is pushed here or below, because append_csv_number puts one before its number.
    append_csv_number(out, g.phi);
    append_csv_number(out, g.phi_share);
    for (double share : g.information) append_csv_number(out, share);
    out.push_back('\n');
    file.flush_if_full();
  }
  file.close();
}

}  // namespace kalvorin
