// The problem that initialisation reads: options, parameters, the
// dependents with their weights and the model-interface description. The
// control loop takes it as it is and keeps its own run state beside it.
#ifndef KALVORIN_DRIVER_PROBLEM_H_
#define KALVORIN_DRIVER_PROBLEM_H_

#include <string>
#include <vector>

#include "dependents/weight_matrices.h"
#include "driver/options.h"
#include "driver/parameters.h"
#include "equations/equation_store.h"
#include "model/model_commands.h"
#include "model/model_interface.h"
#include "model/model_run.h"
#include "sensitivity/sensitivity_problem.h"

namespace kalvorin {

// The used observations in table order, with what the reports need.
struct ProblemDependents {
  DependentWeights weights;  // names, weight matrix, its square root, log determinant
  std::vector<double> observed;
  std::vector<std::string> group;
  std::vector<int> plot_symbol;
  std::vector<bool> correlated;  // the group names a variance-covariance matrix
  std::vector<double> nondetect_value;
};

struct Problem {
  RunOptions options;
  ParameterTable parameters;  // template widths included
  ProblemDependents dependents;
  ModelCommands commands;
  EquationStore equations;  // of the derived dependents
  ModelInterfaceTable model_interface;

  int npar() const { return parameters.npar(); }
  int nadj() const { return parameters.nadj(); }
  int ndep() const { return static_cast<int>(dependents.weights.names.size()); }
};

// What every model run of PROBLEM shares, with the progress lines of the
// command on PROGRESS_UNIT (as BAS_EXE_RUN's IUNIT) and the extraction's
// list on IOUT. Observations are read from category 1 only.
ModelRunSetup model_run_setup(RunContext& ctx, const Problem& problem, int progress_unit);

// The tables of PROBLEM that the sensitivity routines read; it refers to
// PROBLEM, which must outlive it.
SensitivityProblem sensitivity_problem(const Problem& problem);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_PROBLEM_H_
