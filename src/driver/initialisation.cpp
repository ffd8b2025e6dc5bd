// The fixed order in which the subsystems read their input and set up, and
// the clean-up of every subsystem at the normal end.
#include "driver/initialisation.h"

#include "base/run_settings.h"
#include "base/stop.h"
#include "dependents/dependent_input.h"
#include "dependents/dependent_store.h"
#include "dependents/dependent_tables.h"
#include "dependents/matrix_files_input.h"
#include "driver/morris_job.h"
#include "input/key_item_list.h"
#include "model/instruction_set.h"
#include "model/model_commands.h"
#include "model/model_files.h"
#include "model/template_writer.h"
#include "parallel/dispatcher.h"
#include "platform/memory.h"
#include "sensitivity/derivatives_interface.h"

namespace kalvorin {
namespace {

// A routine that reported failure has already said why.
void stop_on_failure(RunContext& ctx, int ifail) {
  if (ifail != 0) UTL_STOP(ctx);
}

// The observations' tables of the problem, read through the dependents'
// own state, which is dropped once they are in the problem.
void read_dependents(RunContext& ctx, int& ncovmat, Problem& problem, RunState& run,
                     const std::function<void()>& step_begins) {
  ProblemDependents& d = problem.dependents;
  auto state = std::make_shared<DependentState>();
  // No copy of the entries as read: nothing reads one, and with many
  // observations making it takes as long as reading the block.
  const DependentCounts counts = DEP_INI_READ(ctx, *state, IN, IOUT, false);
  ncovmat = counts.ncovmatgroups;
  DependentWeights& w = d.weights;
  MAIN_INI_DEPARRAYS(counts.ndep, w);
  step_begins();
  if (ncovmat > 0) w.covariance_matrices = BAS_INI_MATRIXFILES(ctx, IN, IOUT, ncovmat);
  DEP_INI_ALLOC(*state);
  step_begins();
  DEP_INI_STORE(ctx, *state, problem.equations, IOUT, 0, w);
  const std::size_t ndep = state->table.size();
  d.observed.reserve(ndep);
  d.group.reserve(ndep);
  d.plot_symbol.reserve(ndep);
  d.correlated.reserve(ndep);
  d.nondetect_value.reserve(ndep);
  for (const DependentRow& row : state->table) {
    d.observed.push_back(row.observed);
    d.group.push_back(row.group);
    d.plot_symbol.push_back(DEP_GET_PLOTSYMBOL(state->groups, row.group, 1));
    d.correlated.push_back(row.correlated);
    d.nondetect_value.push_back(row.nondetect_value);
  }
  // Stored in the tables above, the observation entries are read no more;
  // with many observations they weigh as much as the sensitivity matrix,
  // and freeing them takes as long as reading a template: done beside the
  // rest of the set-up.
  run.input_release.emplace([state = std::move(state)]() mutable {
    state.reset();
    return_free_memory();
  });
}

void read_model_interface(RunContext& ctx, Problem& problem) {
  ModelInterfaceTable& mio = problem.model_interface;
  ParameterTable& p = problem.parameters;
  int ifail = 0;
  MIO_INI_ALLOC(ctx, mio, ifail, p.npar());
  stop_on_failure(ctx, ifail);
  MIO_INI_INPUTFILES(ctx, mio, IN, IOUT);
  MIO_INI_OUTPUTFILES(ctx, mio, IN, IOUT);
  MIO_INI_TEMPLATE(ctx, mio, ifail, p.npar(), p.name, p.template_width);
  stop_on_failure(ctx, ifail);
  MIO_INI_INSTRUCT1(ctx, mio, ifail);
  stop_on_failure(ctx, ifail);
  MIO_INI_INSTRUCTALLOC(ctx, mio, problem.ndep(), ifail);
  stop_on_failure(ctx, ifail);
  MIO_INI_INSTRUCTSTORE(ctx, mio, ifail, 1, {"OBS"});
  stop_on_failure(ctx, ifail);
}

void read_derivatives_interface(RunContext& ctx, const Problem& problem,
                                SensitivityState& sensitivity) {
  stop_on_failure(ctx, SEN_INI(ctx, sensitivity, problem.options.derivatives_interface_file, IOUT,
                               sensitivity_problem(problem)));
}

}  // namespace

Problem run_initialisation(RunContext& ctx, RunState& run,
                           const std::function<void()>& step_begins) {
  Problem problem;
  step_begins();
  BAS_INI_OPTIONS(ctx, IN, IOUT, problem.options);
  int ncovmat = 0;  // the matrices the observation groups name, for the matrix files
  step_begins();
  MAIN_INI_CONTROL(ctx, IN, IOUT, problem.options, ncovmat);
  step_begins();
  problem.commands = BAS_INI_MODELEXEC(ctx, IN, IOUT, problem.options.derivatives_interface_file);
  step_begins();
  MAININIT(ctx, IN, IOUT, problem.parameters);
  check_screening_ranges(ctx, problem.options.screening, adjustable_ranges(problem.parameters),
                         IOUT);
  step_begins();
  read_dependents(ctx, ncovmat, problem, run, step_begins);
  step_begins();
  read_model_interface(ctx, problem);
  step_begins();
  read_derivatives_interface(ctx, problem, run.sensitivity);
  return problem;
}

void run_clean_up(RunContext& ctx, RunState& run) {
  SEN_CLN(run.sensitivity);
  PLL_CLN(ctx, run.dispatcher);
}

}  // namespace kalvorin
