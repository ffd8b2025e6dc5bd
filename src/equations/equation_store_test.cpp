// Tests of the equation store: with no slots every installation fails.
#include "equations/equation_store.h"

#include <gtest/gtest.h>

#include "platform/env.h"

namespace kalvorin {
namespace {

// Pins the return codes and exact message texts of EQN_INI_INSTALL, which reports through the
// context's ERROR_TEXT. One test works on a store left at capacity 0, the other on two slots it
// allocates itself. Each builds its own context and store, so no slot or message passes between
// them.
TEST(EquationStoreTest, EveryInstallationFailsWithTheMessageOfItsCheck) {
  struct Case {
    int ieqn;
    const char* message;
  };
  const Case cases[] = {
      {1,
       "Error in subroutine EQN_INI_INSTALL: equation number is greater than the number of "
       "allocated equations."},
      {7,
       "Error in subroutine EQN_INI_INSTALL: equation number is greater than the number of "
       "allocated equations."},
      {0, "Error in subroutine EQN_INI_INSTALL: the provided equation number is less than 1."},
      {-3, "Error in subroutine EQN_INI_INSTALL: the provided equation number is less than 1."},
  };
  SystemEnv env;
  RunContext ctx(env);
  EquationStore store;
  EXPECT_EQ(store.capacity(), 0);
  for (const Case& c : cases) {
    // A text left by the previous case could satisfy the comparison, since 1 and 7 expect the same
    // message.
    ctx.ERROR_TEXT.clear();
    EXPECT_EQ(EQN_INI_INSTALL(ctx, store, c.ieqn, "DERIVED1", "OBS1 + OBS2"), 1) << c.ieqn;
    EXPECT_EQ(ctx.ERROR_TEXT, c.message) << c.ieqn;
  }
}

TEST(EquationStoreTest, ASlotTakesOneEquation) {
  SystemEnv env;
  RunContext ctx(env);
  EquationStore store;
  // Sizing the vector is what gives the store its capacity. Number 2 then passes the range check
  // and takes index 1.
  store.installed.assign(2, false);
  EXPECT_EQ(EQN_INI_INSTALL(ctx, store, 2, "D2", "A + B"), 0);
  EXPECT_EQ(ctx.ERROR_TEXT, "");
  EXPECT_EQ(EQN_INI_INSTALL(ctx, store, 2, "D3", "A - B"), -1);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error in subroutine EQN_INI_INSTALL: the number \"2\" has already been allocated to "
            "another equation.");
  EXPECT_EQ(store.installed, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace kalvorin
