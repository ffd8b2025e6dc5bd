#include "driver/initialisation.h"

namespace kalvorin {

void run_initialisation() {}

void run_control_loop() {}

void run_clean_up() {}

}  // namespace kalvorin
