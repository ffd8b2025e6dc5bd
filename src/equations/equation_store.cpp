// The equation store: a capacity and, per slot, whether it holds an equation.
#include "equations/equation_store.h"

#include <string>
#include <vector>

#include "base/stop.h"

namespace kalvorin {

namespace {

// One flag per slot; no slot is ever allocated in this program.
std::vector<bool>& installed_slots() {
  static std::vector<bool> slots;
  return slots;
}

}  // namespace

int equation_store_capacity() { return static_cast<int>(installed_slots().size()); }

void EQN_INI_INSTALL(int& ifail, int ieqn, std::string_view /*name*/, std::string_view /*equation*/) {
  ifail = 0;
  const std::string header = "Error in subroutine EQN_INI_INSTALL: ";
  std::vector<bool>& slots = installed_slots();
  if (ieqn > equation_store_capacity()) {
    set_error_text(header + "equation number is greater than the number of allocated equations.");
    ifail = 1;
    return;
  }
  if (ieqn < 1) {
    set_error_text(header + "the provided equation number is less than 1.");
    ifail = 1;
    return;
  }
  if (slots[ieqn - 1]) {
    set_error_text(header + "the number \"" + std::to_string(ieqn) +
                   "\" has already been allocated to another equation.");
    ifail = -1;
    return;
  }
  // The store has no equation language: a slot only records its use.
  slots[ieqn - 1] = true;
}

}  // namespace kalvorin
