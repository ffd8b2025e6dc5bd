#include "model/name_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/filters.h"

namespace kalvorin {
namespace {

// The hinted search must find what the plain scan of UTL_FINDNAME finds:
// the hinted entry, then those after it, then those before it downwards,
// which decides between the copies of a repeated name.
TEST(NameSearch, FindsWhatTheScanFromTheHintFinds) {
  const std::vector<std::string> names = {"a1", "B2", "A1", "c3  ", "b2", "D4", "a1"};
  const int n = static_cast<int>(names.size());
  for (const char* probe : {"A1", "B2", "C3", "D4", "E5"}) {
    for (int hint = -1; hint <= n; ++hint) {
      // A fresh search each time, so that every hint meets an index not yet made.
      const NameSearch search(names);
      int found_hint = hint;
      const int found = search.find(probe, found_hint);

      std::string name = probe;
      int notfound = 0;
      int ihint = hint + 1;
      UTL_FINDNAME(notfound, n, ihint, names, name);
      if (notfound) {
        EXPECT_EQ(found, -1) << probe << " from " << hint;
        EXPECT_EQ(found_hint, hint) << probe << " from " << hint;
      } else {
        EXPECT_EQ(found, ihint - 1) << probe << " from " << hint;
        EXPECT_EQ(found_hint, ihint - 1) << probe << " from " << hint;
      }
    }
  }
}

TEST(NameSearch, NamesInTheListsOrderThenOutOfIt) {
  std::vector<std::string> names;
  for (int i = 0; i < 500; ++i) names.push_back("obs" + std::to_string(i));
  const NameSearch search(names);
  int hint = 0;
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(search.find("OBS" + std::to_string(i), hint), i);
    EXPECT_EQ(hint, i);
  }
  // Out of order once the list has been walked: the index answers.
  for (int i : {7, 499, 0, 250, 251, 249})
    EXPECT_EQ(search.find("OBS" + std::to_string(i), hint), i);
  EXPECT_EQ(search.find("OBS500", hint), -1);
  EXPECT_EQ(hint, 249);
}

}  // namespace
}  // namespace kalvorin
