/*
 * Runs MAININIT on small parameter blocks and compares both the resulting ParameterTable and the
 * exact echo text. Each test puts its blocks on unit IN through the fixture, starts capturing
 * output, calls MAININIT and then reads the table and the captured text. The cases cover defaults,
 * group values and later values merged into one entry, counted errors, the lack of adjustable
 * parameters, the stage-by-stage echo at VERBOSE 5 and the numbering of adjustable parameters. Two
 * text helpers support the VERBOSE 5 case, which needs the block reader's lines removed and the
 * listings rebuilt.
 */
#include "driver/parameters.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/run_settings.h"
#include "base/stop.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::CapturedOutput;
using testing::TempDir;
using testing::write_file;

class ParametersTest : public testing::ContextTest {
 protected:
  // Opens `text` as the main input file on unit 9.
  void input(const std::string& text) {
    write_file("main.in", text);
    // ASSERT_EQ returns from this helper only, which is why the helper must be void; a failed open
    // is recorded, but the calling test still goes on.
    ASSERT_EQ(ctx.units.open(IN, "main.in", FileStatus::kOld, FileAction::kRead), 0);
  }
  TempDir dir_;
};

// Each entry covers different rules: K1 names no group and gets its start value replaced through
// the differently spelled k1; p2 is not adjustable, so its LN=7 and BSCAL=-1 stay as given; p3 has
// no STARTVALUE and takes ADJUSTABLE and PERTURBRAT from G1. The values table has no column
// labels, so its two columns are read as PARAMNAME and STARTVALUE.
const char* const kBlocks =
    "BEGIN PARAMETER_GROUPS KEYWORDS\n"
    "  GROUPNAME=G1 ADJUSTABLE=yes PERTURBRAT=0.05\n"
    "END PARAMETER_GROUPS\n"
    "BEGIN PARAMETER_DATA\n"
    "  PARAMNAME=K1 STARTVALUE=5.0 ADJUSTABLE=yes\n"
    "  PARAMNAME=p2 GROUPNAME=G1 STARTVALUE=0.35 LOWERBOUND=-1 UPPERBOUND=1000\n"
    "     LN=7 BSCAL=-1 ADJUSTABLE=no\n"
    "  PARAMNAME=p3 GROUPNAME=G1 LOWERBOUND=0 UPPERBOUND=123456.7 LN=9 BSCAL=2.5\n"
    "     PERTURBMIN=-0.5 ISENMETHOD=2\n"
    "END PARAMETER_DATA\n"
    "BEGIN PARAMETER_VALUES TABLE\n"
    "  NROW=1 NCOL=2\n"
    "  k1 1.0e-4\n"
    "END PARAMETER_VALUES\n";

// The part shared by both tables; the tests append the remaining headings, which differ between
// the full table and the one for adjustable parameters.
const char* const kHeader =
    " Param. name     Group          Value       Lower bound    Upper bound   ";
const char* const kUnderline =
    " ------------ ------------  -------------  -------------  -------------  ";

TEST_F(ParametersTest, TablesGroupsAndMergedValues) {
  input(kBlocks);
  CapturedOutput out(ctx.units);
  ParameterTable p;
  MAININIT(ctx, IN, IOUT, p);
  EXPECT_EQ(p.npar(), 3);
  EXPECT_EQ(p.nadj(), 2);
  // Numbers count from 1 over all parameters, so the non-adjustable p2 leaves a gap: K1 is 1 and
  // p3 is 3.
  EXPECT_EQ(p.iptr, (std::vector<int>{1, 3}));
  EXPECT_EQ(p.value[0], 1.0e-4);     // from PARAMETER_VALUES
  EXPECT_EQ(p.perturbrat[2], 0.05);  // group default
  // K1 falls into DefaultPar, so G1's 0.05 must not reach it.
  EXPECT_EQ(p.perturbrat[0], 0.01);
  // The input has -0.5; the magnitude is what is kept.
  EXPECT_EQ(p.perturbmin[2], 0.5);
  EXPECT_EQ(p.isenmethod, (std::vector<int>{1, 1, 2}));
  // LN is reduced to 0 or 1 for adjustable parameters only: p3's 9 becomes 1, while p2 keeps its
  // 7.
  EXPECT_EQ(p.ln, (std::vector<int>{0, 7, 1}));
  // The largest double marks a value that was never given, and such a row shows F under Assigned.
  // It prints as 0.179769+309 because a three-digit exponent takes the place of the letter E; the
  // default BSCAL, 0.223-307, is written the same way.
  EXPECT_EQ(p.value[2], std::numeric_limits<double>::max());

  // Rows from the Fortran edits of the same layout. The merged entry's last
  // PARAMNAME pair is the one of PARAMETER_VALUES, so its spelling shows.
  EXPECT_EQ(out.text(), std::string("\n\n PARAMETER INFORMATION:\n") + kHeader +
                            "Adj.?  Assigned?  LN    BSCAL\n" + kUnderline +
                            "-----  ---------  --  ----------\n" +
                            " k1           DefaultPar     0.100000E-03   0.179769+309   "
                            "0.179769+309    T        T       0   0.223-307\n"
                            " p2           G1             0.350000       -1.00000        1000.00   "
                            "     F        T       7   -1.00    \n"
                            " p3           G1             0.179769+309    0.00000        123457.   "
                            "     T        F       1    2.50    \n"
                            "\n\n INFORMATION FOR ADJUSTABLE PARAMETERS:\n" +
                            kHeader + "Par. no.  LN    BSCAL\n" + kUnderline +
                            "--------  --  ----------\n" +
                            " k1           DefaultPar     0.100000E-03   0.179769+309   "
                            "0.179769+309       1     0   0.223-307\n"
                            " p3           G1             0.179769+309    0.00000        123457.   "
                            "        3     1    2.50    \n");
}

TEST_F(ParametersTest, ErrorsAreCountedAndReportedAfterBothTables) {
  input(
      "BEGIN PARAMETER_DATA\n"
      "  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes BSCAL=-1\n"
      "  PARAMNAME=b STARTVALUE=1 PERTURBRAT=fast\n"
      "END PARAMETER_DATA\n");
  CapturedOutput out(ctx.units);
  ParameterTable p;
  // The stop arrives as an exception, so the text written before it can still be examined below.
  EXPECT_THROW(MAININIT(ctx, IN, IOUT, p), StopRequest);
  std::string text = out.text();
  // Position 0 means that the unreadable PERTURBRAT is reported before either table, yet does not
  // end the reading: the BSCAL error of the other entry is still found, which makes the count 2.
  EXPECT_EQ(
      text.find(
          "\n *** ERROR: For keyword \"PERTURBRAT\" the value \"fast\"\n"
          " can't be interpreted as a DOUBLE PRECISION -- STOP EXECUTION (UTL_FILTERLIST_D)\n"),
      0u)
      << text;
  EXPECT_NE(text.find(" ERROR: BSCAL<0 for parameter: a\n"), std::string::npos);
  const std::string tail = "\n      2 Error(s) encountered -- STOP EXECUTION (MAININIT)\n";
  // Guards the unsigned subtraction in the next check, which would wrap around if the text were
  // shorter than the tail.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_NE(text.find("INFORMATION FOR ADJUSTABLE PARAMETERS:"), std::string::npos);
}

TEST_F(ParametersTest, NoAdjustableParameterWarns) {
  input("BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=1\nEND PARAMETER_DATA\n");
  CapturedOutput out(ctx.units);
  ParameterTable p;
  MAININIT(ctx, IN, IOUT, p);
  EXPECT_EQ(p.nadj(), 0);
  std::string text = out.text();
  EXPECT_NE(text.find("\n\n *** Warning: No parameters for which ADJUSTABLE=\"YES\"\n\n\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("INFORMATION FOR ADJUSTABLE"), std::string::npos);
}

// The output without the block reader's own progress lines, which it
// writes at VERBOSE 4 and above.
std::string without_reader_lines(const std::string& text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // The length includes the newline, so the lines that are kept join up again unchanged.
    std::string line = text.substr(pos, end - pos + 1);
    pos = end + 1;
    if (line.find("Looking for input block") != std::string::npos) continue;
    if (line.find("Item(s) of type") != std::string::npos) {
      // That empty line was already copied as a single newline, so removing one character removes
      // all of it.
      out.pop_back();  // the empty line before the count
      continue;
    }
    out += line;
  }
  return out;
}

// The echo of one entry: group, then one line per pair.
std::string listing(const std::string& group,
                    const std::vector<std::pair<std::string, std::string>>& pairs) {
  // The 33 blanks put the Value heading at the same offset as the values: 1 + 7 + 33 = 41, and
  // below it 1 + 38 + 2 = 41. GROUP may have at most 12 characters and a key at most 38, since the
  // padding is an unsigned subtraction.
  std::string text = "\n Keyword" + std::string(33, ' ') + "Value        Group = " + group +
                     std::string(12 - group.size(), ' ') + "\n " + std::string(38, '-') + "  " +
                     std::string(38, '-') + "\n";
  for (const auto& [key, value] : pairs)
    text += " " + key + std::string(38 - key.size(), ' ') + "  " + value + "\n";
  return text + " " + std::string(78, '-') + "\n";
}

TEST_F(ParametersTest, VerboseFiveEchoesEveryStage) {
  ctx.VERBOSE = 5;
  input(
      "BEGIN PARAMETER_GROUPS\n GROUPNAME=g1 PERTURBRAT=0.05\nEND PARAMETER_GROUPS\n"
      "BEGIN PARAMETER_DATA\n PARAMNAME=k1 GROUPNAME=g1 STARTVALUE=2 ADJUSTABLE=yes\n"
      "END PARAMETER_DATA\n"
      "BEGIN PARAMETER_VALUES TABLE\n NROW=1 NCOL=2\n K1 3.5\nEND PARAMETER_VALUES\n");
  CapturedOutput out(ctx.units);
  ParameterTable p;
  MAININIT(ctx, IN, IOUT, p);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const Pairs group = {{"GROUPNAME", "g1"}, {"PERTURBRAT", "0.05"}};
  const Pairs own = {
      {"PARAMNAME", "k1"}, {"GROUPNAME", "g1"}, {"STARTVALUE", "2"}, {"ADJUSTABLE", "yes"}};
  // GROUPNAME occurs twice because the group's pairs are inserted into the entry without replacing
  // its own GROUPNAME.
  const Pairs grouped = {{"PARAMNAME", "k1"}, {"GROUPNAME", "g1"}, {"PERTURBRAT", "0.05"},
                         {"GROUPNAME", "g1"}, {"STARTVALUE", "2"}, {"ADJUSTABLE", "yes"}};
  Pairs merged = grouped;
  // The pairs from PARAMETER_VALUES go to the end and the last pair of a keyword counts, so 3.5
  // overrides 2 and the name is shown as K1.
  merged.insert(merged.end(), {{"PARAMNAME", "K1"}, {"STARTVALUE", "3.5"}});
  const std::string row = " K1           g1              3.50000       0.179769+309   0.179769+309";
  EXPECT_EQ(
      without_reader_lines(out.text()),
      "\n Echo Parameter_Groups input:\n" + listing("", group) +
          "\n Echo parameter input before inserting group information:\n" + listing("", own) +
          "\n Echo parameter input after inserting group information:\n" + listing("G1", grouped) +
          "\n Echo Parameter_Groups input after UTL_GROUPLIST:\n" + listing("G1", group) +
          "\n Echo Parameter_Values block:\n" +
          listing("", {{"PARAMNAME", "K1"}, {"STARTVALUE", "3.5"}}) +
          "\n Echo parameter input after merging with Parameter_Values block:\n" +
          listing("G1", merged) + "\n\n PARAMETER INFORMATION:\n" + kHeader +
          "Adj.?  Assigned?  LN    BSCAL\n" + kUnderline + "-----  ---------  --  ----------\n" +
          row + "    T        T       0   0.223-307\n" +
          "\n\n INFORMATION FOR ADJUSTABLE PARAMETERS:\n" + kHeader + "Par. no.  LN    BSCAL\n" +
          kUnderline + "--------  --  ----------\n" + row + "       1     0   0.223-307\n");
  EXPECT_EQ(p.perturbrat[0], 0.05);
  EXPECT_EQ(p.value[0], 3.5);
}

TEST_F(ParametersTest, AdjustableNumbersAndLogTransformFlags) {
  input(
      "BEGIN PARAMETER_DATA TABLE\n NROW=6 NCOL=4 COLUMNLABELS\n PARAMNAME ADJUSTABLE LN BSCAL\n"
      " a no 0 1\n b no 7 -1\n c yes -3 1\n d no 0 1\n e yes 7 1\n f no 0 1\n"
      "END PARAMETER_DATA\n");
  CapturedOutput out(ctx.units);
  ParameterTable p;
  MAININIT(ctx, IN, IOUT, p);
  EXPECT_EQ(p.npar(), 6);
  EXPECT_EQ(p.nadj(), 2);
  EXPECT_EQ(p.iptr, (std::vector<int>{3, 5}));
  // Among the adjustable rows, c's -3 becomes 0 and e's 7 becomes 1; b is not adjustable and keeps
  // 7.
  EXPECT_EQ(p.ln, (std::vector<int>{0, 7, 0, 0, 1, 0}));
  // Sized by adjustable parameters, not by all six.
  EXPECT_EQ(p.perturbation.size(), 2u);
  // A negative BSCAL of a parameter that is not adjustable is no error.
  EXPECT_EQ(out.text().find("ERROR"), std::string::npos);
}

}  // namespace
}  // namespace kalvorin
