// The fixed order in which the subsystems read their input and set up, and
// the clean-up of every subsystem at the normal end.
#include "driver/initialisation.h"

#include "base/run_settings.h"
#include "base/stop.h"
#include "dependents/dependent_input.h"
#include "dependents/dependent_store.h"
#include "dependents/dependent_tables.h"
#include "dependents/matrix_files_input.h"
#include "input/key_item_list.h"
#include "model/instruction_set.h"
#include "model/model_commands.h"
#include "model/model_files.h"
#include "model/template_writer.h"
#include "parallel/dispatcher.h"
#include "platform/memory.h"
#include "driver/morris_job.h"
#include "sensitivity/derivatives_interface.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {
namespace {

// A routine that reported failure has already said why.
void stop_on_failure(int ifail) {
  if (ifail != 0) UTL_STOP();
}

void read_dependents(int& ncovmat, ProblemDependents& d, const std::function<void()>& step_begins) {
  int ndep = 0, nderived = 0, ndirect = 0, nread = 0;
  DEP_INI_READ(1, IN, IOUT, ncovmat, ndep, nderived, ndirect, nread, true);
  DependentWeights& w = d.weights;
  MAIN_INI_DEPARRAYS(ndep, w);
  step_begins();
  if (ncovmat > 0) BAS_INI_MATRIXFILES(IN, IOUT, ncovmat, w.covariance_matrices);
  DEP_INI_ALLOC();
  step_begins();
  DEP_INI_STORE(1, IOUT, ncovmat, ndep, w.covariance_matrices, 0, w.names, w.log_determinant,
                w.weight_matrix, w.sqrt_weight_matrix);
  for (const DependentRow& row : dependent_table()) {
    d.observed.push_back(row.observed);
    d.group.push_back(row.group);
    d.plot_symbol.push_back(DEP_GET_PLOTSYMBOL(row.group, 1));
    d.correlated.push_back(row.correlated);
    d.nondetect_value.push_back(row.nondetect_value);
  }
  // Stored in the tables above, the observation entries are read no more;
  // with many observations they weigh as much as the sensitivity matrix.
  DependentState& state = dependent_state();
  UTL_RELEASELIST(state.entries);
  UTL_RELEASELIST(state.entries_copy);
  return_free_memory();
}

void read_model_interface(Problem& problem) {
  ModelInterfaceTable& mio = problem.model_interface;
  ParameterTable& p = problem.parameters;
  int ifail = 0;
  MIO_INI_ALLOC(mio, ifail, p.npar());
  stop_on_failure(ifail);
  MIO_INI_INPUTFILES(legacy_context(), mio, IN, IOUT);
  MIO_INI_OUTPUTFILES(legacy_context(), mio, IN, IOUT);
  MIO_INI_TEMPLATE(legacy_context(), mio, ifail, p.npar(), p.name, p.template_width);
  stop_on_failure(ifail);
  MIO_INI_INSTRUCT1(legacy_context(), mio, ifail);
  stop_on_failure(ifail);
  MIO_INI_INSTRUCTALLOC(legacy_context(), mio, problem.ndep(), ifail);
  stop_on_failure(ifail);
  MIO_INI_INSTRUCTSTORE(legacy_context(), mio, ifail, 1, {"OBS"});
  stop_on_failure(ifail);
}

void read_derivatives_interface(const Problem& problem) {
  const ParameterTable& p = problem.parameters;
  int ifail = 0;
  SEN_INI(problem.options.derivatives_interface_file, IOUT, problem.ndep(), p.nadj(), p.npar(),
          p.iptr, p.isenmethod, p.name, problem.dependents.weights.names, ifail);
  stop_on_failure(ifail);
}

void copy_model_interface(Problem& problem) {
  int ifail = 0;
  MIO_INI_ARRAYS(problem.model_interface, ifail, MIO_INI_DIMS(problem.model_interface),
                 problem.model_copies);
  if (ifail != 0) UTL_STOP(" Programming error: MIO_INI_ARRAYS reports failure");
}

}  // namespace

Problem run_initialisation(const std::function<void()>& step_begins) {
  Problem problem;
  step_begins();
  BAS_INI_OPTIONS(IN, IOUT, problem.options);
  int ncovmat = 0;  // the matrices the observation groups name, for the matrix files
  step_begins();
  MAIN_INI_CONTROL(IN, IOUT, problem.options, ncovmat);
  step_begins();
  problem.commands =
      BAS_INI_MODELEXEC(legacy_context(), IN, IOUT, problem.options.derivatives_interface_file);
  step_begins();
  MAININIT(IN, IOUT, problem.parameters);
  check_screening_ranges(problem.options.screening, adjustable_ranges(problem.parameters), IOUT);
  step_begins();
  read_dependents(ncovmat, problem.dependents, step_begins);
  step_begins();
  read_model_interface(problem);
  step_begins();
  read_derivatives_interface(problem);
  step_begins();
  copy_model_interface(problem);
  return problem;
}

void run_clean_up() {
  DEP_CLN();
  SEN_CLN();
  PLL_CLN();
}

}  // namespace kalvorin
