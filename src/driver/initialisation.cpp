#include "driver/initialisation.h"

#include "driver/options.h"
#include "driver/parameters.h"
#include "driver/program_state.h"

namespace kalvorin {
namespace {

// Counts the run keeps from initialisation.
int g_npar = 0;
int g_nadj = 0;

}  // namespace

void run_initialisation() {
  BAS_INI_OPTIONS(IN, IOUT);
  MAIN_INI_CONTROL(IN, IOUT, NCOVMAT);
  MAININIT(IN, IOUT, g_npar, g_nadj);
}

void run_control_loop() {}

void run_clean_up() { release_parameters(); }

}  // namespace kalvorin
