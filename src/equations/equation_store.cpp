// The equation store: a capacity and, per slot, whether it holds an equation.
#include "equations/equation_store.h"

#include <string>

#include "base/stop.h"

namespace kalvorin {

int EQN_INI_INSTALL(RunContext& ctx, EquationStore& store, int ieqn, std::string_view /*name*/,
                    std::string_view /*equation*/) {
  const std::string header = "Error in subroutine EQN_INI_INSTALL: ";
  if (ieqn > store.capacity()) {
    set_error_text(ctx,
                   header + "equation number is greater than the number of allocated equations.");
    return 1;
  }
  if (ieqn < 1) {
    set_error_text(ctx, header + "the provided equation number is less than 1.");
    return 1;
  }
  if (store.installed[ieqn - 1]) {
    set_error_text(ctx, header + "the number \"" + std::to_string(ieqn) +
                            "\" has already been allocated to another equation.");
    return -1;
  }
  // The store has no equation language: a slot only records its use.
  store.installed[ieqn - 1] = true;
  return 0;
}

}  // namespace kalvorin
