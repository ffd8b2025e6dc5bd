// Steady confined groundwater flow along one dimension between two rivers of
// fixed stage, with uniform recharge and zones of hydraulic conductivity,
// solved by finite differences; and the derivatives of its results with
// respect to the zone conductivities and the recharge.
#ifndef GWMODEL_FLOW1D_H_
#define GWMODEL_FLOW1D_H_

#include <vector>

namespace gwmodel {

// A zone reaches from `start` to the start of the next zone (or the end).
struct Zone {
  double start = 0;         // m from the left river
  double conductivity = 0;  // m/d
};

struct Aquifer {
  double length = 0;        // m, distance between the rivers
  int cells = 0;            // finite-difference cells of equal size
  double thickness = 0;     // m
  double width = 0;         // m, along the rivers; flows are for the whole width
  double head_left = 0;     // m, stage of the river at x = 0
  double head_right = 0;    // m, stage of the river at x = length
  double recharge = 0;      // m/d
  std::vector<Zone> zones;  // ascending starts, the first at 0
};

// Returns an empty text when the aquifer can be solved, else why not.
const char* check(const Aquifer& aquifer);

// Heads at the cells + 1 nodes x = i * length / cells.
struct Solution {
  std::vector<double> heads;
  std::vector<int> cell_zone;  // zone of each cell, by its midpoint
};

// requires: check(aquifer) is empty.
Solution solve(const Aquifer& aquifer);

// Head at x, exact between nodes for the quadratic profile of a cell.
double head_at(const Aquifer& aquifer, const Solution& solution, double x);

// Flow in the direction of increasing x through the whole width, m3/d.
double flow_at(const Aquifer& aquifer, const Solution& solution, double x);

// Derivatives of the node heads with respect to each parameter: the zone
// conductivities in zone order, then the recharge.
struct Derivatives {
  std::vector<std::vector<double>> heads;  // [parameter][node]
};

Derivatives differentiate(const Aquifer& aquifer, const Solution& solution);

int parameter_count(const Aquifer& aquifer);

// Derivatives of head_at and flow_at with respect to parameter p.
double head_derivative_at(const Aquifer& aquifer, const Solution& solution,
                          const Derivatives& derivatives, int p, double x);
double flow_derivative_at(const Aquifer& aquifer, const Solution& solution,
                          const Derivatives& derivatives, int p, double x);

}  // namespace gwmodel

#endif  // GWMODEL_FLOW1D_H_
