// The objective function and the parameters' information by observation group.
#ifndef KALVORIN_REPORT_GROUP_SHARES_H_
#define KALVORIN_REPORT_GROUP_SHARES_H_

#include <string>
#include <vector>

#include "report/observation_influence.h"

namespace kalvorin {

struct GroupShare {
  std::string name;
  int observations = 0;
  double phi = 0.0;        // sum of the group's weighted residuals squared
  double phi_share = 0.0;  // phi over the total; NaN when the total is 0
  // Per adjustable parameter: the sum over the group's rows of the weighted
  // sensitivity squared over the same sum for every row; NaN when the
  // parameter's column is zero.
  std::vector<double> information;
};

// The groups in the order of their first observation.
std::vector<GroupShare> group_shares(RunContext& ctx, const SensitivityReportInput& input,
                                     const ObservationInfluence& influence);

// group,observations,phi,phi_share, then the parameter names; a share that
// does not exist is left empty.
void write_groups_csv(RunContext& ctx, const std::string& name, const SensitivityReportInput& input,
                      const std::vector<GroupShare>& groups);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_GROUP_SHARES_H_
