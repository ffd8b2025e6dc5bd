// Tests of the equation store: with no slots every installation fails.
#include "equations/equation_store.h"

#include <gtest/gtest.h>

#include "base/stop.h"
#include "test_util.h"

namespace kalvorin {
namespace {

// Checks that a store without slots refuses each number tried, and that the message names the
// check that caught it.
class EquationStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset_program_state(); }
  void TearDown() override { testing::reset_program_state(); }
};

TEST_F(EquationStoreTest, EveryInstallationFailsWithTheMessageOfItsCheck) {
  struct Case {
    int ieqn;
    const char* message;
  };
  // With a capacity of 0, numbers 1 and 7 exceed it and fail the upper check, which runs first; 0
  // and -3 do not exceed it and fall through to the lower one.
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
  EXPECT_EQ(equation_store_capacity(), 0);
  for (const Case& c : cases) {
    // Neighbouring cases expect the same text, so a message left from the one before could hide a
    // missing one.
    ERROR_TEXT.clear();
    int ifail = 0;
    EQN_INI_INSTALL(ifail, c.ieqn, "DERIVED1", "OBS1 + OBS2");
    EXPECT_EQ(ifail, 1) << c.ieqn;
    EXPECT_EQ(ERROR_TEXT, c.message) << c.ieqn;
  }
}

}  // namespace
}  // namespace kalvorin
