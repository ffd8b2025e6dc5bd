// The screening's CSV files: the objective function's effects ranked, the
// effects on every observation, and the design that a user can replay.
// Numbers are written in their shortest round-trip form.
#ifndef KALVORIN_SCREENING_MORRIS_FILES_H_
#define KALVORIN_SCREENING_MORRIS_FILES_H_

#include <functional>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "screening/morris_effects.h"

namespace kalvorin {

// File names for the root OUTNAME (trimmed like the "_su" file's).
struct MorrisFileNames {
  std::string effects;       // {OUTNAME}.morris.csv
  std::string observations;  // {OUTNAME}.morris_obs.csv
  std::string design;        // {OUTNAME}.morris_design.csv
};
MorrisFileNames morris_file_names(const std::string& outname_root);

// The adjustable parameters, in IPTR order.
struct ScreenedNames {
  std::vector<std::string> parameters;
  std::vector<std::string> groups;
};

// parameter,group,mu,mu_star,sigma,rank: one row per parameter, in
// parameter order, from OBJECTIVE (one series).
void write_morris_csv(RunContext& ctx, const std::string& name, const ScreenedNames& names,
                      const EffectTable& objective);

// observation,parameter,mu,mu_star,sigma: for each observation, one row per
// parameter, from OBSERVATIONS (one series per observation).
void write_morris_obs_csv(RunContext& ctx, const std::string& name, const ScreenedNames& names,
                          const std::vector<std::string>& observations, const EffectTable& effects);

// trajectory,step, then the parameter names: POINTS(t) gives the NADJ
// values of each of the NADJ + 1 points of trajectory t (from 0), point
// after point; trajectories and steps count from 1 and 0 in the file.
void write_morris_design_csv(RunContext& ctx, const std::string& name, const ScreenedNames& names,
                             int trajectories,
                             const std::function<std::vector<double>(int)>& points);

}  // namespace kalvorin

#endif  // KALVORIN_SCREENING_MORRIS_FILES_H_
