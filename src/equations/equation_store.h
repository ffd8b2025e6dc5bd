// The store of equations of derived dependents. This program never sizes
// it, so every installation fails and a derived observation ends the run.
#ifndef KALVORIN_EQUATIONS_EQUATION_STORE_H_
#define KALVORIN_EQUATIONS_EQUATION_STORE_H_

#include <string_view>
#include <vector>

#include "base/run_context.h"

namespace kalvorin {

// The slots of one run's equations: per slot, whether it holds an equation.
struct EquationStore {
  std::vector<bool> installed;  // no slot is ever allocated in this program

  // Number of equation slots (0 for the whole run).
  int capacity() const { return static_cast<int>(installed.size()); }
};

// Installs equation IEQN (from 1) under NAME in STORE. Returns 0 on success;
// 1 for a number outside the store, -1 for a slot already taken; the message
// is then in the context's ERROR_TEXT.
int EQN_INI_INSTALL(RunContext& ctx, EquationStore& store, int ieqn, std::string_view name,
                    std::string_view equation);

}  // namespace kalvorin

#endif  // KALVORIN_EQUATIONS_EQUATION_STORE_H_
