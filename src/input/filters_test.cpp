/*
 * Checks the keyitem filters, group and merge lists, name checks, name search and echo against
 * exact results and message text. The tests build short chains in memory with a helper, pass them
 * to one of the UTL_ routines and compare the changed variables, the node order or the captured
 * output. A stop shows up as a thrown StopRequest, so a test can go on to check what was written
 * before it. The capture object has to exist before the call whose text is compared, and most
 * output goes to unit 10.
 */
#include "input/filters.h"

#include <gtest/gtest.h>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::CapturedOutput;
using testing::TempDir;

// A chain built from entries of KEY=VALUE pairs.
KeyItemListPtr chain(const std::vector<std::vector<std::pair<std::string, std::string>>>& entries,
                     const std::vector<std::string>& groups = {}) {
  // No block name is passed in while building, and require_tabled lets an entry with an empty
  // BLOCK through, so made-up keywords such as V can be used. Entries beyond the end of the groups
  // vector get an empty group name.
  KeyItemListPtr head;
  KeyItemList* tail = nullptr;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The call has to leave tail on the new entry, because the loop below dereferences it to add
    // the pairs.
    UTL_NEWLIST(i < groups.size() ? groups[i] : "", head, tail);
    for (const auto& [key, value] : entries[i]) UTL_ADDNODE(key, *tail, value);
  }
  return head;
}

// Lists the pairs in link order, which is the order the filters walk and so decides which of
// several equal keywords wins. It takes STRING, the field the text filter also reads, rather than
// VALUE.
std::vector<std::pair<std::string, std::string>> pairs_of(const KeyItemList& entry) {
  std::vector<std::pair<std::string, std::string>> out;
  for (KeyItemNode* node = entry.FIRSTNODE.get(); node; node = node->NEXTNODE.get())
    out.emplace_back(node->KEYWORD, node->STRING);
  return out;
}

class FiltersTest : public ::testing::Test {
 protected:
  // The folder first, so that the context's files are closed before it goes.
  TempDir dir_;
  // A context of the test's own.
  SystemEnv env_;
  // Declared after env_ because members are initialised in declaration order and the context is
  // constructed from it.
  RunContext ctx{env_};
};

TEST_F(FiltersTest, IntegerFilterLastConvertiblePairDecides) {
  CapturedOutput out(ctx.units);
  int value = 1;
  // The first pair fails and is remembered, then 3 converts and clears that failure, so the walk
  // ends without a stop. The lower-case keyitem matches because the filter turns it to upper case
  // first.
  UTL_FILTER_I(ctx, chain({{{"VERBOSE", "x"}, {"VERBOSE", "3"}}}), 10, "verbose", value);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(out.text(),
            "\n *** WARNING: For keyword \"VERBOSE\" the value \"x\"\n"
            " can't be interpreted as an INTEGER -- (UTL_FILTER_I)\n");
}

TEST_F(FiltersTest, IntegerFilterStopsWhenLastPairFails) {
  CapturedOutput out(ctx.units);
  int value = 1;
  EXPECT_THROW(
      UTL_FILTER_I(ctx, chain({{{"VERBOSE", "3"}, {"VERBOSE", "x"}}}), 10, "VERBOSE", value),
      StopRequest);
  // The failing pair is reported twice: as a warning during the walk, and as an error after it,
  // since no later pair converted. Only the second report leads to the stop.
  EXPECT_EQ(out.text(),
            "\n *** WARNING: For keyword \"VERBOSE\" the value \"x\"\n"
            " can't be interpreted as an INTEGER -- (UTL_FILTER_I)\n"
            "\n *** ERROR: For keyword \"VERBOSE\" the value \"x\"\n"
            " can't be interpreted as an INTEGER -- (UTL_FILTER_I)\n");
}

// VERBOSE below 1 drops the warning but not the error, so a fatal value is still named in the
// output.
TEST_F(FiltersTest, WarningIsSilentAtVerboseZero) {
  ctx.VERBOSE = 0;
  CapturedOutput out(ctx.units);
  int value = 1;
  EXPECT_THROW(UTL_FILTER_I(ctx, chain({{{"N", "2.5"}}}), 10, "N", value), StopRequest);
  EXPECT_EQ(out.text(),
            "\n *** ERROR: For keyword \"N\" the value \"2.5\"\n"
            " can't be interpreted as an INTEGER -- (UTL_FILTER_I)\n");
}

TEST_F(FiltersTest, NumericConversions) {
  struct Case {
    const char* text;
    bool integer_ok;
    int integer;
    bool real_ok;
    double real;
  };
  // Reading ends at a blank or comma, so "12 34" gives 12 and "5,6" gives 5. A D exponent counts
  // as a real, a fraction or an exponent rules out an integer, and "1e" fails for both types
  // because no digits follow the e.
  const Case cases[] = {
      {"42", true, 42, true, 42.0},
      {"-7", true, -7, true, -7.0},
      {"+3", true, 3, true, 3.0},
      {"2.5", false, 0, true, 2.5},
      {"1.5D-3", false, 0, true, 1.5e-3},
      {"1.5e3", false, 0, true, 1500.0},
      {"12 34", true, 12, true, 12.0},
      {"5,6", true, 5, true, 5.0},
      {"x", false, 0, false, 0.0},
      {"", false, 0, false, 0.0},
      {"1e", false, 0, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ctx.VERBOSE = 0;
    CapturedOutput out(ctx.units);
    // The start values differ from every expected result, so a filter that returned without
    // storing anything would fail the comparison.
    int ivalue = -99;
    double dvalue = -99.0;
    auto head = chain({{{"V", c.text}}});
    if (c.integer_ok) {
      UTL_FILTER_I(ctx, head, 10, "V", ivalue);
      EXPECT_EQ(ivalue, c.integer);
    } else {
      EXPECT_THROW(UTL_FILTER_I(ctx, head, 10, "V", ivalue), StopRequest);
    }
    if (c.real_ok) {
      UTL_FILTER_D(ctx, head, 10, "V", dvalue);
      EXPECT_DOUBLE_EQ(dvalue, c.real);
    } else {
      EXPECT_THROW(UTL_FILTER_D(ctx, head, 10, "V", dvalue), StopRequest);
    }
  }
}

TEST_F(FiltersTest, LogicalWords) {
  const std::pair<const char*, bool> accepted[] = {{"yes", true}, {"Y", true},  {"true", true},
                                                    {"T", true},   {"no", false}, {"N", false},
                                                    {"False", false}, {"f", false}};
  for (const auto& [text, expected] : accepted) {
    // Starts from the opposite of the expected result, so a word that is accepted but not stored
    // is noticed.
    bool value = !expected;
    UTL_FILTER_L(ctx, chain({{{"FLAG", text}}}), 10, "flag", value);
    EXPECT_EQ(value, expected) << text;
  }
  CapturedOutput out(ctx.units);
  bool value = true;
  EXPECT_THROW(UTL_FILTER_L(ctx, chain({{{"FLAG", "maybe"}}}), 10, "FLAG", value), StopRequest);
  // The logical filter adds a blank line after each message, and each message also opens with one.
  // That puts two empty lines between the warning and the error, unlike the integer filter.
  EXPECT_EQ(out.text(),
            "\n *** WARNING: For keyword \"FLAG\" the value \"maybe\"\n"
            " can't be interpreted as a LOGICAL -- (UTL_FILTER_L)\n\n"
            "\n *** ERROR: For keyword \"FLAG\" the value \"maybe\"\n"
            " can't be interpreted as a LOGICAL -- (UTL_FILTER_L)\n\n");
}

TEST_F(FiltersTest, TargetKeepsDefaultWithoutPairAndListBeyondChainStops) {
  int value = 11;
  std::string text = "default";
  auto head = chain({{{"A", "1"}}, {{"B", "value with blanks"}}});
  // Entry 1 has no B, and a walk without a match is no failure, so 11 stays. The text filter then
  // reads entry 2 and keeps the first 10 characters of its value.
  UTL_FILTER_I(ctx, head, 10, "B", value);
  UTL_FILTER_C(ctx, head, 10, "B", text, 2, 10);
  EXPECT_EQ(value, 11);
  EXPECT_EQ(text, "value with");

  CapturedOutput out(ctx.units);
  // The chain has two entries, so asking for the third stops in entry_or_stop before any keyword
  // is compared.
  EXPECT_THROW(UTL_FILTER_I(ctx, head, 10, "A", value, 3), StopRequest);
  EXPECT_EQ(out.text(),
            "\n *** PROGRAMMER ERROR: LIST exceeds number of lists \n"
            " -- STOP EXECUTION (UTL_FILTER_I)\n");
}

TEST_F(FiltersTest, ListFiltersFillElementsAndCountErrors) {
  CapturedOutput out(ctx.units);
  auto head = chain({{{"V", "1.5"}, {"L", "maybe"}}, {{"V", "bad"}, {"L", "yes"}}, {{"L", "no"}}});
  std::vector<double> values(3, -1.0);
  std::vector<bool> flags(3, true);
  std::vector<bool> expected_flags = {true, true, false};
  const FilterCounts numbers = UTL_FILTERLIST_D(ctx, head, 10, {"v", 3}, values);
  const FilterCounts logicals = UTL_FILTERLIST_L(ctx, head, {"L", 3}, flags);
  // "bad" in entry 2 is counted and leaves -1 in its element. Entry 3 has no V, which also leaves
  // -1 but counts as nothing.
  EXPECT_EQ(values, (std::vector<double>{1.5, -1.0, -1.0}));
  EXPECT_EQ(flags, expected_flags);
  EXPECT_EQ(numbers.nerr, 1);
  EXPECT_EQ(numbers.noverflow, 0);
  EXPECT_EQ(logicals.nerr, 0);  // "maybe" is no logical word, but no error either
  EXPECT_EQ(out.text(),
            "\n *** ERROR: For keyword \"V\" the value \"bad\"\n"
            " can't be interpreted as a DOUBLE PRECISION -- STOP EXECUTION (UTL_FILTERLIST_D)\n");

  // Entry 1 fills the one element; entries 2 and 3 have none.
  std::vector<int> small(1, 0);
  // With one element, the walk ends at entry 2 and counts entries 2 and 3 without reading their
  // values. The call follows the text check above because 1.5 is no integer and writes a further
  // message.
  EXPECT_EQ(UTL_FILTERLIST_I(ctx, head, 10, {"V", 1}, small).noverflow, 2);

  // From entry 2 on, into elements 2 and up, text cut to 2 characters.
  std::vector<std::string> texts(3, "-");
  // Entry 2 goes to texts[1] as "ye" and entry 3 to texts[2]. Index 3 still fits because the limit
  // is ndim itself, not one below it.
  UTL_FILTERLIST_C(ctx, head, {.keyitem = "L", .ndim = 3, .start = 2, .firstlist = 2, .length = 2},
                   texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"-", "ye", "no"}));
}

TEST_F(FiltersTest, GroupListInsertsGroupPairsAfterKeyitem) {
  auto groups = chain({{{"GROUPNAME", "g1"}, {"STARTVALUE", "2"}}});
  auto items = chain({{{"PARAMNAME", "p1"}, {"GROUPNAME", "g1"}},
                      {{"PARAMNAME", "p2"}, {"GROUPNAME", "G1"}, {"STARTVALUE", "5"}},
                      {{"PARAMNAME", "p3"}}});
  UTL_GROUPLIST(ctx, "DEFAULT", groups, 10, items, 1, 3);
  KeyItemList* p1 = list_entry(items, 1);
  EXPECT_EQ(p1->GROUP, "G1");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The group's pairs, its GROUPNAME included, go between the item's first pair and the rest.
  // Items' own later pairs therefore come last and override the group's values.
  EXPECT_EQ(pairs_of(*p1), (Pairs{{"PARAMNAME", "p1"}, {"GROUPNAME", "g1"}, {"STARTVALUE", "2"},
                                  {"GROUPNAME", "g1"}}));
  EXPECT_EQ(p1->LASTNODE->STRING, "g1");
  double start = 0.0;
  UTL_FILTER_D(ctx, items, 10, "STARTVALUE", start, 1);
  EXPECT_EQ(start, 2.0);
  // The group's 2 is read first and the item's own 5 after it, so the last convertible value is 5.
  UTL_FILTER_D(ctx, items, 10, "STARTVALUE", start, 2);
  EXPECT_EQ(start, 5.0);
  // An item without GROUPNAME takes the default name and gains no pairs, and this is no error
  // although no group called DEFAULT is defined.
  EXPECT_EQ(list_entry(items, 3)->GROUP, "DEFAULT");
  EXPECT_EQ(pairs_of(*list_entry(items, 3)).size(), 1u);
}

TEST_F(FiltersTest, GroupListReportsEveryErrorThenStops) {
  CapturedOutput out(ctx.units);
  auto groups = chain({{{"GROUPNAME", "a"}}, {{"GROUPNAME", "A"}}, {{"GROUPNAME", "a"}}});
  auto items = chain({{{"PARAMNAME", "p1"}, {"GROUPNAME", "nogroup"}}});
  EXPECT_THROW(UTL_GROUPLIST(ctx, "DEFAULT", groups, 10, items, 3, 1), StopRequest);
  // Three equal names, ignoring case, form three pairs, matching the three repeat messages. With
  // the undefined group that makes the count of 4, and the stop comes only after all of them are
  // written.
  EXPECT_EQ(out.text(),
            " *** ERROR: Group name \"A\" repeated\n"
            " *** ERROR: Group name \"A\" repeated\n"
            " *** ERROR: Group name \"A\" repeated\n"
            " *** ERROR: \"NOGROUP\" group not defined\n"
            "\n     4 Error(s) -- STOP EXECUTION (UTL_GROUPLIST)\n");
}

TEST_F(FiltersTest, MergeListLinksPairsAndReportsMissingMatches) {
  auto target = chain({{{"PARAMNAME", "K1"}, {"STARTVALUE", "1"}}, {{"PARAMNAME", "k2"}}});
  auto source = chain({{{"PARAMNAME", "k1"}, {"STARTVALUE", "9"}}});
  UTL_MERGELIST(ctx, "PARAMETER_DATA", "PARAMETER_VALUES", target, source, 10);
  double value = 0.0;
  UTL_FILTER_D(ctx, target, 10, "STARTVALUE", value, 1);
  // The source pairs are linked behind the target's own, so 9 is read after 1 and wins.
  EXPECT_EQ(value, 9.0);
  // Both entries end on the same node: the pairs are linked, not copied, so a change to one would
  // show through both chains.
  EXPECT_EQ(list_entry(target, 1)->LASTNODE, list_entry(source, 1)->LASTNODE);

  CapturedOutput out(ctx.units);
  auto stray = chain({{{"PARAMNAME", "Missing"}, {"STARTVALUE", "9"}}});
  EXPECT_THROW(UTL_MERGELIST(ctx, "PARAMETER_DATA", "PARAMETER_VALUES", target, stray, 10),
               StopRequest);
  EXPECT_EQ(out.text(),
            " Error: Match for item \"Missing\" in block \"PARAMETER_VALUES\"\n"
            " not found in block \"PARAMETER_DATA\"\n"
            "\n     1 Error(s) -- STOP EXECUTION (UTL_MERGELIST)\n");
}

// Each value goes to the first entry of its name, whatever the case, and
// every value of a name goes there in turn.
TEST_F(FiltersTest, MergeListMatchesTheFirstTargetOfEachNameInAnyCase) {
  auto target = chain({{{"PARAMNAME", "K1"}, {"STARTVALUE", "1"}},
                       {{"PARAMNAME", "k2"}},
                       {{"PARAMNAME", "k1"}, {"STARTVALUE", "2"}},
                       {{"PARAMNAME", "a b"}}});
  auto source = chain({{{"PARAMNAME", "k1"}, {"STARTVALUE", "9"}},
                       {{"PARAMNAME", "nope"}},
                       {{"PARAMNAME", "K2"}, {"LN", "1"}},
                       {{"PARAMNAME", "K1"}, {"BSCAL", "3"}},
                       {{"PARAMNAME", "A B"}, {"LN", "0"}},
                       {{"PARAMNAME", " k1"}}});
  CapturedOutput out(ctx.units);
  // The unmatched "nope" does not end the merge. Source entries after it are still linked, which
  // the checks below rely on, and the stop follows once all have been tried.
  EXPECT_THROW(UTL_MERGELIST(ctx, "PARAMETER_DATA", "PARAMETER_VALUES", target, source, 10),
               StopRequest);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(pairs_of(*list_entry(target, 1)),
            (Pairs{{"PARAMNAME", "K1"}, {"STARTVALUE", "1"}, {"PARAMNAME", "k1"},
                   {"STARTVALUE", "9"}, {"PARAMNAME", "K1"}, {"BSCAL", "3"}}));
  EXPECT_EQ(pairs_of(*list_entry(target, 2)),
            (Pairs{{"PARAMNAME", "k2"}, {"PARAMNAME", "K2"}, {"LN", "1"}}));
  // The third target has the same name as the first but receives nothing, since a name leads to
  // its first entry only.
  EXPECT_EQ(pairs_of(*list_entry(target, 3)), (Pairs{{"PARAMNAME", "k1"}, {"STARTVALUE", "2"}}));
  EXPECT_EQ(pairs_of(*list_entry(target, 4)),
            (Pairs{{"PARAMNAME", "a b"}, {"PARAMNAME", "A B"}, {"LN", "0"}}));
  // A leading blank is part of the name.
  EXPECT_EQ(out.text(),
            " Error: Match for item \"nope\" in block \"PARAMETER_VALUES\"\n"
            " not found in block \"PARAMETER_DATA\"\n"
            " Error: Match for item \" k1\" in block \"PARAMETER_VALUES\"\n"
            " not found in block \"PARAMETER_DATA\"\n"
            "\n     2 Error(s) -- STOP EXECUTION (UTL_MERGELIST)\n");
}

TEST_F(FiltersTest, CheckNamesShiftsAndRejects) {
  std::vector<std::string> good = {"  A.b:c&d#e_9", "", "x@1"};
  UTL_CHECK_NAMES(ctx, 10, 3, good);
  EXPECT_EQ(good[0], "A.b:c&d#e_9");

  CapturedOutput out(ctx.units);
  // The first name starts with a digit and the second holds a character outside the allowed set.
  // "ok" adds no message, and both bad names are reported before the stop.
  std::vector<std::string> bad = {"1abc", "a$b", "ok"};
  EXPECT_THROW(UTL_CHECK_NAMES(ctx, 10, 3, bad), StopRequest);
  EXPECT_EQ(out.text(),
            " ERROR: Name \"1abc\" does not comply with naming convention (UTL_CHECK_NAMES)\n"
            " ERROR: Name \"a$b\" does not comply with naming convention (UTL_CHECK_NAMES)\n");
}

TEST_F(FiltersTest, FindNameSearchesFromHintThenBackwards) {
  const std::vector<std::string> names = {"ALPHA", "BETA", "GAMMA", "DELTA", "EPS", "ZETA"};
  struct Case {
    const char* name;
    int hint;
    int notfound;
    int index;
  };
  // The hints cover a name before the hint, one after it, and hints of 0 and 99 that lie outside 1
  // to 6. The index is counted from 1.
  const Case cases[] = {{"gamma", 5, 0, 3}, {"Zeta", 5, 0, 6}, {"alpha", 0, 0, 1},
                        {"beta", 99, 0, 2}, {"omega", 4, 1, 4}};
  for (const Case& c : cases) {
    std::string name = c.name;
    int notfound = -1, hint = c.hint;
    UTL_FINDNAME(notfound, 6, hint, names, name);
    EXPECT_EQ(name, to_upper(c.name));
    EXPECT_EQ(notfound, c.notfound) << c.name;
    // A failed search leaves a valid hint as it was, so "omega" keeps 4. The expression also
    // allows for an invalid hint becoming 1 when nothing is found.
    EXPECT_EQ(hint, c.notfound ? (c.hint < 1 || c.hint > 6 ? 1 : c.hint) : c.index) << c.name;
  }
  std::string lower = "abc";
  UTL_CASETRANS(ctx, lower, "hi");
  EXPECT_EQ(lower, "ABC");
  EXPECT_THROW(UTL_CASETRANS(ctx, lower, "up"), StopRequest);
}

TEST_F(FiltersTest, WriteListLayout) {
  CapturedOutput out(ctx.units);
  UTL_WRITELIST(ctx, chain({{{"VERBOSE", "4"}, {"DERIVATIVES_INTERFACE", "my file.di"}}}, {"G1"}),
                10);
  const std::string hyphens38(38, '-');
  // Keywords are padded to 38 characters and followed by two blanks, as 7 + 31 for VERBOSE and 21
  // + 17 for the longer one. The closing rule of 78 hyphens spans both columns and the gap, 38 + 2
  // + 38.
  EXPECT_EQ(out.text(), "\n Keyword" + std::string(33, ' ') + "Value        Group = G1          \n " +
                            hyphens38 + "  " + hyphens38 + "\n VERBOSE" + std::string(31, ' ') +
                            "  4\n DERIVATIVES_INTERFACE" + std::string(17, ' ') +
                            "  my file.di\n " + std::string(78, '-') + "\n");
}

}  // namespace
}  // namespace kalvorin
