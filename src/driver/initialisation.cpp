// The fixed order in which the subsystems read their input and set up, and
// the clean-up of every subsystem at the normal end.
#include "driver/initialisation.h"

#include "dependents/dependent_input.h"
#include "dependents/dependent_store.h"
#include "dependents/dependent_tables.h"
#include "dependents/matrix_files_input.h"
#include "driver/options.h"
#include "driver/parameters.h"
#include "driver/program_state.h"
#include "driver/run_tables.h"
#include "base/stop.h"
#include "model/instruction_set.h"
#include "model/model_commands.h"
#include "model/model_files.h"
#include "model/model_interface.h"
#include "model/template_writer.h"

namespace kalvorin {
namespace {

// Counts the run keeps from initialisation.
int g_npar = 0;
int g_nadj = 0;
int g_ndep = 0;

// Copies of the model-interface description for the parallel runs.
ModelInterfaceCopies g_model_copies;

// A routine that reported failure has already said why.
void stop_on_failure(int ifail) {
  if (ifail != 0) UTL_STOP();
}

void read_dependents() {
  DriverDependents& d = RUN_DEPENDENTS;
  int nderived = 0, ndirect = 0, nread = 0;
  DEP_INI_READ(1, IN, IOUT, NCOVMAT, g_ndep, nderived, ndirect, nread, true);
  MAIN_INI_DEPARRAYS(g_ndep);
  if (NCOVMAT > 0) BAS_INI_MATRIXFILES(IN, IOUT, NCOVMAT, d.covariance_matrices);
  DEP_INI_ALLOC();
  DEP_INI_STORE(1, IOUT, NCOVMAT, g_ndep, d.covariance_matrices, 0, d.names, d.log_determinant,
                d.weight_matrix, d.sqrt_weight_matrix);
}

void read_model_interface() {
  int ifail = 0;
  MIO_INI_ALLOC(ifail, g_npar);
  stop_on_failure(ifail);
  MIO_INI_INPUTFILES(IN, IOUT);
  MIO_INI_OUTPUTFILES(IN, IOUT);
  MIO_INI_TEMPLATE(ifail, g_npar, PARAMETERS.name, PARAMETERS.template_width);
  stop_on_failure(ifail);
  MIO_INI_INSTRUCT1(ifail);
  stop_on_failure(ifail);
  MIO_INI_INSTRUCTALLOC(g_ndep, ifail);
  stop_on_failure(ifail);
  MIO_INI_INSTRUCTSTORE(ifail, 1, {"OBS"});
  stop_on_failure(ifail);
}

void copy_model_interface() {
  long ncharacters = 0;
  int nlines = 0, nmodin = 0, nmodout = 0, nlineadvance = 0;
  MIO_INI_DIMS(ncharacters, nlines, nmodin, nmodout, nlineadvance);
  int ifail = 0;
  MIO_INI_ARRAYS(ifail, ncharacters, nlines, nmodin, nmodout, g_model_copies);
  if (ifail != 0) UTL_STOP(" Programming error: MIO_INI_ARRAYS reports failure");
}

}  // namespace

void run_initialisation() {
  BAS_INI_OPTIONS(IN, IOUT);
  MAIN_INI_CONTROL(IN, IOUT, NCOVMAT);
  BAS_INI_MODELEXEC(IN, IOUT, DERIVATIVES_INTERFACE_FILE);
  MAININIT(IN, IOUT, g_npar, g_nadj);
  read_dependents();
  read_model_interface();
  copy_model_interface();
}

void run_clean_up() {
  BAS_CLN();
  DEP_CLN();
  release_run_tables();
  release_parameters();
  reset_model_interface();
  g_model_copies = ModelInterfaceCopies{};
}

}  // namespace kalvorin
