/*
 * Checks the main input text and the warnings that write_main_input makes from problems built in
 * memory. A small problem with one parameter group serves as the base, and the tests vary its
 * group, observations or settings. Its items carry distinct line numbers, by which a warning can
 * be traced to its cause. Texts are compared as whole lines or blocks, warnings by their
 * beginnings, so the explanation at the end of a warning may be reworded freely.
 */
#include "importer/main_input_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace kalvorin::importer {
namespace {

// The values are chosen for the rel_to_max cases: b has the largest magnitude of the adjustable
// parameters and is negative, so 40 results only if the sign is dropped, and the fixed c would
// give 1000 if it were counted.
PstProblem one_group_problem(const PstParameterGroup& group) {
  PstProblem p;
  p.file = "case.pst";
  p.parameter_groups.push_back(group);
  PstParameter a;
  a.name = "a";
  a.partrans = "none";
  a.value = 3.0;
  a.lower = -100.0;
  a.upper = 100.0;
  a.group = group.name;
  a.line = 20;
  // Copies a with its bounds and group, so only the differences follow. For c the upper bound has
  // to rise as well, as 1000 lies above 100.
  PstParameter b = a;
  b.name = "b";
  b.value = -40.0;
  b.line = 21;
  PstParameter fixed = a;
  fixed.name = "c";
  fixed.partrans = "fixed";
  fixed.value = 1000.0;
  fixed.upper = 2000.0;
  fixed.line = 22;
  p.parameters = {a, b, fixed};
  // The entries are filled by position, so a field inserted into these structs in pst_problem.h
  // shifts the values here.
  p.observation_groups.push_back({"obs", "", false, 30});
  p.observations.push_back({"o1", 1.5, 2.0, "obs", 32});
  p.commands.push_back({"sh model.sh", 40});
  p.templates.push_back({"m.tpl", "m.in", 42});
  p.instructions.push_back({"m.ins", "m.out", 43});
  return p;
}

MainInputRequest request() {
  // The prefix tells a converted copy from the original name in the expected text.
  return {"case", [](const std::string& path) { return "conv." + path; }};
}

std::string group_line(const std::string& text) {
  // Parameter lines hold "  GROUPNAME=g " too. The first match is the group's line only because
  // PARAMETER_GROUPS is written before PARAMETER_DATA.
  const std::size_t at = text.find("  GROUPNAME=g ");
  return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

// Up to dermthd the fields follow the order of PstParameterGroup after its name; then come the
// expected line and the expected warnings, where an empty list means that there must be none.
struct IncrementCase {
  const char* inctyp;
  double derinc, derinclb;
  const char* forcen;
  double derincmul;
  const char* dermthd;
  const char* line;
  std::vector<const char*> warnings;  // the beginning of each, after "case.pst line 8: "
};

TEST(GroupConversion, IncrementsAndMethodsAsThePestGroupDefinesThem) {
  const IncrementCase cases[] = {
      // DERINCMUL widens only central differences.
      {"relative", 0.01, 0.001, "always_1", 2.0, "parabolic",
       "  GROUPNAME=g  ISENMETHOD=1  PERTURBRAT=0.01  PERTURBMIN=0.001", {}},
      {"relative", 0.02, 0.001, "always_2", 1.5, "outside_pts",
       "  GROUPNAME=g  ISENMETHOD=2  PERTURBRAT=0.03  PERTURBMIN=0.0015", {}},
      // An absolute increment: no relative part, the smallest increment is all.
      {"absolute", 0.5, 0.0, "always_1", 3.0, "parabolic",
       "  GROUPNAME=g  ISENMETHOD=1  PERTURBRAT=0  PERTURBMIN=0.5", {}},
      {"absolute", 0.5, 0.0, "always_3", 2.0, "parabolic",
       "  GROUPNAME=g  ISENMETHOD=2  PERTURBRAT=0  PERTURBMIN=1",
       {"parameter group \"g\": FORCEN always_3 becomes central differences",
        "parameter group \"g\": DERMTHD parabolic is not kept"}},
      {"relative", 0.01, 0.0, "switch", 1.0, "parabolic",
       "  GROUPNAME=g  ISENMETHOD=1  PERTURBRAT=0.01  PERTURBMIN=0",
       {"parameter group \"g\": FORCEN switch becomes forward differences"}},
      // 0.01 x 40, the largest start value of the adjustable members
      // (the fixed member's 1000 does not count).
      {"rel_to_max", 0.01, 0.0, "always_1", 1.0, "parabolic",
       "  GROUPNAME=g  ISENMETHOD=1  PERTURBRAT=0  PERTURBMIN=0.4",
       {"parameter group \"g\": INCTYP rel_to_max becomes the fixed increment 0.4"}},
      {"rel_to_max", 0.01, 1.0, "always_2", 2.0, "outside_pts",
       "  GROUPNAME=g  ISENMETHOD=2  PERTURBRAT=0  PERTURBMIN=2",
       {"parameter group \"g\": INCTYP rel_to_max becomes the fixed increment 2"}},
  };
  for (const IncrementCase& c : cases) {
    PstParameterGroup g{"g", c.inctyp, c.derinc, c.derinclb, c.forcen, c.derincmul, c.dermthd,
                        false, 8};
    const MainInput input = write_main_input(one_group_problem(g), request());
    EXPECT_EQ(group_line(input.text), c.line) << c.inctyp << " " << c.forcen;
    std::vector<std::string> group_warnings;
    for (const std::string& w : input.warnings)
      if (w.rfind("case.pst line 8: ", 0) == 0) group_warnings.push_back(w.substr(17));
    // An assertion that ends the test, since the loop indexes both lists by the same position.
    ASSERT_EQ(group_warnings.size(), c.warnings.size()) << c.inctyp << " " << c.forcen;
    for (std::size_t i = 0; i < c.warnings.size(); ++i)
      EXPECT_EQ(group_warnings[i].rfind(c.warnings[i], 0), 0u) << group_warnings[i];
  }
}

TEST(MainInput, WeightsBecomeSquareRootWeightsAndCorrelatedGroupsStayTogether) {
  PstParameterGroup g{"g", "relative", 0.01, 0.0, "always_1", 1.0, "parabolic", false, 8};
  PstProblem p = one_group_problem(g);
  p.observation_groups.push_back({"heads", "heads.cov", false, 31});
  // The two groups alternate, so h2 has to move up behind h1 while q1 and q2 keep their order. The
  // weights of the heads members must not show in the output.
  p.observations = {{"q1", 1.5, 2.0, "obs", 32},
                    {"h1", 10.0, 1.0, "heads", 33},
                    {"q2", 2.5, 0.25, "obs", 34},
                    {"h2", 11.0, 1.0, "heads", 35}};
  const MainInput input = write_main_input(p, request());
  const std::string& t = input.text;
  EXPECT_EQ(t.rfind("# Converted by kalvorin-import-pst from case.pst.\n", 0), 0u);
  // The block is searched as one piece, which checks the order of the observations and the absence
  // of further keys or lines.
  EXPECT_NE(t.find("BEGIN OBSERVATION_DATA\n"
                   "  OBSNAME=q1  OBSVALUE=1.5  STATISTIC=2  STATFLAG=SQRWT  GROUPNAME=obs\n"
                   "  OBSNAME=h1  OBSVALUE=10  GROUPNAME=heads\n"
                   "  OBSNAME=h2  OBSVALUE=11  GROUPNAME=heads\n"
                   "  OBSNAME=q2  OBSVALUE=2.5  STATISTIC=0.25  STATFLAG=SQRWT  GROUPNAME=obs\n"
                   "END OBSERVATION_DATA\n"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("  GROUPNAME=heads  COVMATRIX=heads\n"), std::string::npos);
  EXPECT_NE(t.find("BEGIN MATRIX_FILES\n  MATRIXFILE=conv.heads.cov\nEND MATRIX_FILES\n"),
            std::string::npos);
  EXPECT_NE(t.find("  MODINFILE=m.in  TEMPLATEFILE=conv.m.tpl\n"), std::string::npos);
  EXPECT_NE(t.find("  MODOUTFILE=m.out  INSTRUCTIONFILE=conv.m.ins\n"), std::string::npos);
  // The lower bound of -100 comes from the copy of a; "fixed" shows as ADJUSTABLE=no with LN=0.
  EXPECT_NE(t.find("  PARAMNAME=c  GROUPNAME=g  STARTVALUE=1000  LOWERBOUND=-100  "
                   "UPPERBOUND=2000  ADJUSTABLE=no  LN=0\n"),
            std::string::npos);
  EXPECT_NE(t.find("  OUTNAME=case\n"), std::string::npos);
  EXPECT_EQ(group_members(p, "heads"), (std::vector<std::string>{"h1", "h2"}));
}

TEST(MainInput, TiedParametersAndLostSettingsAreWarnedOf) {
  PstParameterGroup g{"g", "relative", 0.01, 0.0, "always_1", 1.0, "parabolic", false, 8};
  PstProblem p = one_group_problem(g);
  // The third parameter turns from fixed to tied and so stays out of the adjustable ones, but now
  // has a parent to be warned of.
  p.parameters[2].partrans = "tied";
  p.parameters[2].parent = "a";
  p.precis = "double";
  p.settings_line = 5;
  p.commands.push_back({"sh other.sh", 41});
  p.left_out.push_back({"1 prior information equation", 50, 51});
  const MainInput input = write_main_input(p, request());
  // The order is part of the check: commands, then parameters in file order, then settings, then
  // what was left out. The group itself, relative and always_1, adds nothing.
  const std::vector<std::string> expected = {
      "case.pst line 41: command line 2 is never run",
      "case.pst line 21: parameter \"b\" has a negative start value",
      "case.pst line 22: parameter \"c\" is tied to \"a\": it becomes not adjustable",
      "case.pst line 5: PRECIS double",
      "case.pst line 20: left out, as a sensitivity run has no use for them: 1 prior information "
      "equation (lines 50-51); PARCHGLIM (lines 20-22)"};
  ASSERT_EQ(input.warnings.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(input.warnings[i].rfind(expected[i], 0), 0u) << input.warnings[i];
}

TEST(KeyitemValue, QuotesWhatHoldsSeparators) {
  EXPECT_EQ(keyitem_value("plain.dat", "x"), "plain.dat");
  EXPECT_EQ(keyitem_value("sh model.sh", "x"), "\"sh model.sh\"");
  EXPECT_EQ(keyitem_value("a=b", "x"), "\"a=b\"");
  EXPECT_EQ(keyitem_value("run \"a b\"", "x"), "'run \"a b\"'");
  // One single quote is an odd number and is refused before quoting is tried. In the next case
  // both kinds are paired, but neither can enclose the other.
  EXPECT_THROW(keyitem_value("it's", "x"), ImportFailure);
  EXPECT_THROW(keyitem_value("'a' \"b\"", "x"), ImportFailure);
  EXPECT_THROW(keyitem_value("", "x"), ImportFailure);
}

}  // namespace
}  // namespace kalvorin::importer
