#include "driver/initialisation.h"

#include "driver/options.h"
#include "driver/parameters.h"
#include "driver/program_state.h"
#include "driver/run_tables.h"
#include "driver/stop.h"
#include "model/model_commands.h"
#include "model/model_files.h"
#include "model/model_interface.h"
#include "model/template_writer.h"

namespace kalvorin {
namespace {

// Counts the run keeps from initialisation.
int g_npar = 0;
int g_nadj = 0;

// A routine that reported failure has already said why.
void stop_on_failure(int ifail) {
  if (ifail != 0) UTL_STOP();
}

}  // namespace

void run_initialisation() {
  BAS_INI_OPTIONS(IN, IOUT);
  MAIN_INI_CONTROL(IN, IOUT, NCOVMAT);
  BAS_INI_MODELEXEC(IN, IOUT);
  MAININIT(IN, IOUT, g_npar, g_nadj);

  int ifail = 0;
  MIO_INI_ALLOC(ifail, g_npar);
  stop_on_failure(ifail);
  MIO_INI_INPUTFILES(IN, IOUT);
  MIO_INI_OUTPUTFILES(IN, IOUT);
  MIO_INI_TEMPLATE(ifail, g_npar, PARAMETERS.name, PARAMETERS.template_width);
  stop_on_failure(ifail);
}

void run_control_loop() {}

void run_clean_up() {
  BAS_CLN();
  release_run_tables();
  release_parameters();
  reset_model_interface();
}

}  // namespace kalvorin
