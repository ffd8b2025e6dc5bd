#include "input/keyword_tables.h"

#include <gtest/gtest.h>

namespace kalvorin {
namespace {

TEST(KeywordTables, EveryListedKeywordIsKnownInItsOwnBlock) {
  for (const KnownKeyword& known : known_keywords())
    EXPECT_TRUE(is_known_keyword(known.block, known.keyword))
        << known.block << " " << known.keyword;
}

TEST(KeywordTables, AKeywordIsKnownInItsBlockAndTheBlocksSharingItOnly) {
  struct Case {
    const char* block;
    const char* keyword;
    bool known;
  };
  const Case cases[] = {
      {"OBSERVATION_DATA", "STATISTIC", true},
      {"DERIVED_OBSERVATIONS", "STATISTIC", true},  // through OBSERVATION_DATA
      {"OBSERVATION_GROUPS", "STATFLAG", true},     // a group default
      {"PARAMETER_GROUPS", "PERTURBRAT", true},
      {"PARAMETER_VALUES", "ISENMETHOD", true},
      {"OBSERVATION_DATA", "USEFLAG", false},  // the groups' own, not shared back
      {"OBSERVATION_DATA", "PARAMNAME", false},
      {"OPTIONS", "OBSNAME", false},
      {"CONTROL_DATA", "VERBOSE", false},
      {"OPTIONS", "verbose", false},  // the readers ask in upper case
      {"OPTIONS", "VERBOS", false},
      {"OPTIONS", "VERBOSEX", false},
      {"OPTIONS", "", false},
      {"NO_SUCH_BLOCK", "ANYTHING", true},  // a block nobody reads knows every keyword
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_known_keyword(c.block, c.keyword), c.known) << c.block << " " << c.keyword;
}

}  // namespace
}  // namespace kalvorin
