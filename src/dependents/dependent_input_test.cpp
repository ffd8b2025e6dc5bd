// Tests of reading the observation blocks: groups, counts and the group table.
#include "dependents/dependent_input.h"

#include "base/stop.h"
#include "dependents_fixture.h"

namespace kalvorin {
namespace {

using DependentInputTest = DependentsTest;

// Observation blocks are given as text, read through the fixture, and checked by the counts, the
// report lines and the group queries that follow. Some tests use read_observations, which returns
// the number of used observations, and one calls DEP_INI_READ itself to see all the counts. The
// reader leaves its result in state_, and DEP_GET_GROUP and DEP_GET_PLOTSYMBOL are then asked
// about that same state. The output is compared as whole lines, so column widths and blank lines
// are part of what is tested.
TEST_F(DependentInputTest, CountsReportWithoutGroupsBlock) {
  const int ndep = read_observations(
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=h1 OBSVALUE=1.0 STATISTIC=0.5 STATFLAG=SD\n"
      "  OBSNAME=h2 OBSVALUE=2.0 STATISTIC=0.25 STATFLAG=VAR\n"
      "  OBSNAME=h3 OBSVALUE=3.0 STATISTIC=4 STATFLAG=WT EQUATION=_\n"
      "END OBSERVATION_DATA\n"
      "BEGIN DERIVED_OBSERVATIONS\n"
      "  OBSNAME=d1 OBSVALUE=4.0 EQUATION=\"h1 + h2\"\n"
      "END DERIVED_OBSERVATIONS\n");
  // Three direct entries and one derived entry are all used. The EQUATION=_ of h3 leaves it
  // direct, while the expression of d1 makes it derived.
  EXPECT_EQ(ndep, 4);
  const std::vector<std::string> expected = {
      "",
      " OBSERVATIONS",
      "  Total number of observations read---------     4",
      "  Number of directly extracted observations-     3",
      "  Number of observations to be derived------     1",
      "  Number of observations to be used---------     4",
      "",
  };
  EXPECT_EQ(output_lines(), expected);

  // Every entry belongs to the one default group.
  const DependentState& state = state_;
  ASSERT_EQ(state.groups.size(), 1u);
  EXPECT_EQ(state.groups[0].GROUPNAME, "DefaultObs");
  EXPECT_EQ(state.groups[0].members, 4);
  // Entries are numbered from 1 across both blocks, so 4 is d1, the entry of the derived block.
  // The set name is accepted in lower case.
  const EntryGroup fourth = DEP_GET_GROUP(ctx(), state_, 4, "all");
  EXPECT_EQ(fourth.group, "DefaultObs");
  EXPECT_EQ(fourth.plotsymbol, 1);
}

// The three groups cover the plain, the unused and the correlated case. The STATFLAG "bogus" of f1
// causes no stop here, because reading and counting do not look at the statistic.
TEST_F(DependentInputTest, GroupsWithUnusedAndCorrelatedGroupInTheGroupTable) {
  open_input(
      "BEGIN OBSERVATION_GROUPS\n"
      "  GROUPNAME=heads PLOTSYMBOL=3 WTMULTIPLIER=2\n"
      "  GROUPNAME=flows USEFLAG=no\n"
      "  GROUPNAME=conc COVMATRIX=CovC PLOTSYMBOL=12 WTMULTIPLIER=0.05\n"
      "END OBSERVATION_GROUPS\n"
      "BEGIN OBSERVATION_DATA TABLE\n"
      "  NROW=4 NCOL=6 COLUMNLABELS\n"
      "  OBSNAME OBSVALUE STATISTIC STATFLAG GROUPNAME EQUATION\n"
      "  h1 1.0 0.5 SD heads _\n"
      "  f1 7.0 0 bogus flows _\n"
      "  c1 3.0 0 none conc _\n"
      "  c2 4.0 0 none Conc _\n"
      "END OBSERVATION_DATA\n");
  const DependentCounts counts = DEP_INI_READ(ctx(), state_, IN, IOUT, true);
  EXPECT_EQ(counts.ncovmatgroups, 1);
  // HEADS gives 1 and CONC gives 2, while the one member of FLOWS is left out. The entry c2 spells
  // its group "Conc" and is still counted in CONC.
  EXPECT_EQ(counts.ndep, 3);
  EXPECT_EQ(counts.nread, 4);
  EXPECT_EQ(counts.ndirect, 4);
  EXPECT_EQ(counts.nderived, 0);
  // The table is written by this call and follows the counts report that DEP_INI_READ has already
  // put in the output.
  write_group_table(ctx(), IOUT, state_.groups);

  const std::vector<std::string> lines = output_lines();
  const std::vector<std::string> expected = {
      "",
      " OBSERVATIONS",
      "  Total number of observations read---------     4",
      "  Number of directly extracted observations-     4",
      "  Number of observations to be derived------     0",
      "  Number of observations to be used---------     3",
      "",
      "",
      "               NUM. OF         PLOT     WEIGHT    COV. MATRIX     DEP.",
      " GROUP NAME    MEMBERS  USE?  SYMBOL  MULTIPLIER  IF CORRELATED   TYPE",
      " ------------  -------  ----  ------  ----------  -------------  ------",
      " HEADS               1   T         3    2.00                     OBS   ",
      " FLOWS               1   F         1    1.00                     UNUSED",
      " CONC                2   T        12   0.500E-01  CovC           OBS   ",
  };
  EXPECT_EQ(lines, expected);

  struct Case {
    int i;
    const char* depset;
    const char* group;
    int symbol;
  };
  // Valid numbers run from 1 to the 4 entries read. Both 0 and 5 lie outside and give an empty
  // group with symbol -1. Entry 2 shows that ALL also reaches an unused group.
  const Case cases[] = {
      {2, "ALL", "FLOWS", 1}, {4, "ALL", "CONC", 12}, {5, "ALL", "", -1}, {0, "ALL", "", -1}};
  for (const Case& c : cases) {
    const EntryGroup found = DEP_GET_GROUP(ctx(), state_, c.i, c.depset);
    EXPECT_EQ(found.group, c.group) << c.i;
    EXPECT_EQ(found.plotsymbol, c.symbol) << c.i;
  }
  EXPECT_EQ(DEP_GET_GROUP(ctx(), state_, 2).group, "FLOWS");  // ALL when not given

  // The plot-symbol query compares names exactly.
  EXPECT_EQ(DEP_GET_PLOTSYMBOL(state_.groups, "CONC", 5), 12);
  // The stored name is CONC, so "conc" finds nothing and the fallback 5 comes back.
  EXPECT_EQ(DEP_GET_PLOTSYMBOL(state_.groups, "conc", 5), 5);
  // Trailing blanks do not take part in the comparison.
  EXPECT_EQ(DEP_GET_PLOTSYMBOL(state_.groups, "HEADS   ", 5), 3);
}

// Once a groups block is given, the default group is no longer added. The entry x1 names no group,
// is assigned DefaultObs and finds no such row in the table.
TEST_F(DependentInputTest, EntryOutsideEveryDefinedGroupIsWarnedAndNotUsed) {
  const int ndep = read_observations(
      "BEGIN OBSERVATION_GROUPS\n"
      "  GROUPNAME=heads\n"
      "END OBSERVATION_GROUPS\n"
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=h1 OBSVALUE=1.0 STATISTIC=0.5 STATFLAG=SD GROUPNAME=heads\n"
      "  OBSNAME=x1 OBSVALUE=2.0 STATISTIC=0.5 STATFLAG=SD\n"
      "END OBSERVATION_DATA\n");
  EXPECT_EQ(ndep, 1);
  const std::vector<std::string> lines = output_lines();
  // The name appears in mixed case because the default is not converted to upper case, unlike a
  // name taken from the input.
  EXPECT_TRUE(has_line(lines, " *** Warning: Group not found: \"DefaultObs\""));
  // The entry still counts as read, so the report shows 2 read and 1 used.
  EXPECT_TRUE(has_line(lines, "  Total number of observations read---------     2"));
  EXPECT_TRUE(has_line(lines, "  Number of observations to be used---------     1"));
}

// No input is read first: the set name is rejected on an empty state. The text is checked in the
// run context and not in the output lines.
TEST_F(DependentInputTest, UnknownSetOfGetGroupIsAProgrammerError) {
  EXPECT_THROW(DEP_GET_GROUP(ctx(), state_, 1, "SOME"), StopRequest);
  EXPECT_EQ(ctx().ERROR_TEXT,
            "Programmer error in call to DEP_GET_GROUP: Argument DEPSET must be either ALL or "
            "USED.");
}

}  // namespace
}  // namespace kalvorin
