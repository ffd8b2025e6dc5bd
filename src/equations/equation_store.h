// The store of equations of derived dependents. This program never sizes
// it, so every installation fails and a derived observation ends the run.
#ifndef KALVORIN_EQUATIONS_EQUATION_STORE_H_
#define KALVORIN_EQUATIONS_EQUATION_STORE_H_

#include <string_view>

namespace kalvorin {

// Number of equation slots of the store (0 for the whole run).
int equation_store_capacity();

// Installs equation IEQN (from 1) under NAME. IFAIL 0 on success; 1 for a
// number outside the store, -1 for a slot already taken; the message is in
// ERROR_TEXT.
void EQN_INI_INSTALL(int& ifail, int ieqn, std::string_view name, std::string_view equation);

}  // namespace kalvorin

#endif  // KALVORIN_EQUATIONS_EQUATION_STORE_H_
