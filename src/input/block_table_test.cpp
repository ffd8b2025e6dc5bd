// Tests of the TABLE block format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block_fixture.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

using testing::BlockReaderTest;
using testing::write_file;
using Lines = std::vector<std::string>;

// Passed as the default column order, so a label's position here is its column in the row. The
// table that uses it has no COLUMNLABELS, so its NCOL must equal the four labels listed.
const std::vector<std::string> kParameterColumns = {"PARAMNAME", "GROUPNAME", "STARTVALUE",
                                                    "ADJUSTABLE"};

// Covers the loose spelling a header and label line may use: blanks around "=", lower case and a
// comma between labels. The label loop stops after NCOL words, so the third word "ignored" never
// becomes a column.
TEST_F(BlockReaderTest, TableWithColumnLabels) {
  // NROW has to match the row lines exactly. Rows are taken without looking for END, so NROW=4
  // here would turn the END line into a fourth entry.
  input(
      "BEGIN PARAMETER_VALUES TABLE\n"
      "  NROW = 3 NCOL=2 columnlabels\n"
      "  StartValue, paramname  ignored\n"
      "  1.0e-4 k1\n"
      "# 2\n"  // rows are read raw: a comment line is a row
      "  'a b' k3\n"
      "END PARAMETER_VALUES\n"
      "after\n");
  EXPECT_EQ(read("PARAMETER_VALUES", "PARAMNAME", false, {"PARAMNAME", "STARTVALUE"}), 3);
  // The key comes first in each entry although it is the second column, because UTL_READTABLEROW
  // adds the key pair before the loop over the others. The row "# 2" therefore gives PARAMNAME=2
  // and then STARTVALUE=#. The text before the first "|" is the group, empty here.
  EXPECT_EQ(entries(), (Lines{"|PARAMNAME=k1|STARTVALUE=1.0e-4", "|PARAMNAME=2|STARTVALUE=#",
                              "|PARAMNAME=k3|STARTVALUE=a b"}));
  // After the last row UTL_READBLOCKTABLE fetches one more line, which holds END, so the next line
  // left in the input is the one after the block.
  EXPECT_EQ(next_line(), "after");
  EXPECT_EQ(output(), Lines{});
}

// Without COLUMNLABELS the labels come from the default order. A row that runs out of words is not
// an error: p2 still gets a pair for each of the four columns, with blank values.
TEST_F(BlockReaderTest, TableWithDefaultColumnsAndShortRows) {
  input(
      "BEGIN PARAMETER_DATA TABLE\nNCOL=4 NROW=2\n"
      "p1 g1 1.5 yes\n"
      "p2\n"  // missing columns are blank
      "END PARAMETER_DATA\n");
  EXPECT_EQ(read("PARAMETER_DATA", "PARAMNAME", true, kParameterColumns), 2);
  // GROUPNAME appears twice for p1: once for the entry's group, added after the key, and once for
  // the column itself. For p2 the group is blank, so the first of the two is left out and only the
  // empty column value remains.
  EXPECT_EQ(entries(),
            (Lines{"g1|PARAMNAME=p1|GROUPNAME=g1|GROUPNAME=g1|STARTVALUE=1.5|ADJUSTABLE=yes",
                   "|PARAMNAME=p2|GROUPNAME=|STARTVALUE=|ADJUSTABLE="}));
}

// The group is cut to kGroupNameLength, while the pair made from the column keeps the whole word.
// "heads_of_layer_one" has 18 characters and its first 12 are "heads_of_lay".
TEST_F(BlockReaderTest, TableGroupColumnGivesTheCutGroupAndTheFullValue) {
  input(
      "BEGIN OBSERVATION_DATA TABLE\nNROW=1 NCOL=3 COLUMNLABELS\nGroupName OBSNAME OBSVALUE\n"
      "heads_of_layer_one o1 3.5\nEND OBSERVATION_DATA\n");
  EXPECT_EQ(read("OBSERVATION_DATA", "OBSNAME", true), 1);
  EXPECT_EQ(entries_.head->GROUP, "heads_of_lay");
  EXPECT_EQ(entries(), Lines{"heads_of_lay|OBSNAME=o1|GROUPNAME=heads_of_lay|"
                             "GROUPNAME=heads_of_layer_one|OBSVALUE=3.5"});
}

// The group from the header option is cut like one from a column, and its case is kept:
// "Long_Group_Name" becomes "Long_Group_N" for both rows.
TEST_F(BlockReaderTest, TableGroupOptionAndSingleEntryKey) {
  input(
      "BEGIN PARALLEL_CONTROL TABLE\nNROW=2 NCOL=2 COLUMNLABELS GROUPNAME=Long_Group_Name\n"
      "WAIT VERBOSE\n1.5 3\n2 4\nEND PARALLEL_CONTROL\n");
  // With the keyitem "*" the first column is the key, and every column is a pair.
  EXPECT_EQ(read("PARALLEL_CONTROL", "*", false), 2);
  // GROUPNAME leads because no pair is added ahead of it for the keyitem "*"; WAIT then follows in
  // column order instead of being skipped as an already added key.
  EXPECT_EQ(entries(), (Lines{"Long_Group_N|GROUPNAME=Long_Group_N|WAIT=1.5|VERBOSE=3",
                              "Long_Group_N|GROUPNAME=Long_Group_N|WAIT=2|VERBOSE=4"}));
}

// NROW counts rows over all data files together. The first file gives three after its heading is
// skipped, the second gives two of its six, and reading stops at five. The third name line is
// still consumed, so that END comes next, but its file is not opened; that file is not created
// here, and opening it would stop the run.
TEST_F(BlockReaderTest, TableRowsFromDataFiles) {
  write_file("rows1.txt", "name value\np1 1\np2 2\np3 3\n");
  write_file("rows2.txt", std::string("p4 4\np5 5\n") + "p6 6\np7 7\np8 8\np9 9\n");
  input(
      "BEGIN PARAMETER_VALUES TABLE\nNROW=5 NCOL=2 DATAFILES=3\n"
      "rows1.txt skip=1\n'rows2.txt'\nnever_opened.txt\n"
      "END PARAMETER_VALUES\n");
  EXPECT_EQ(read("PARAMETER_VALUES", "PARAMNAME", false, {"PARAMNAME", "STARTVALUE"}), 5);
  EXPECT_EQ(entries(), (Lines{"|PARAMNAME=p1|STARTVALUE=1", "|PARAMNAME=p2|STARTVALUE=2",
                              "|PARAMNAME=p3|STARTVALUE=3", "|PARAMNAME=p4|STARTVALUE=4",
                              "|PARAMNAME=p5|STARTVALUE=5"}));
  // Data files get their units from a request that starts at 7, so a file left open should show
  // among these low numbers. The input and output units are passed over.
  for (int unit = 7; unit <= 20; ++unit) {
    if (unit != IN && unit != IOUT) {
      EXPECT_FALSE(ctx.units.is_open(unit)) << unit;
    }
  }
}

// Each case must end in a stop with exactly the expected output. Some stop at the faulty line; bad
// row values and unmatched quotes are only counted, and stop the run after the last row with a
// total.
TEST_F(BlockReaderTest, TableStops) {
  struct Case {
    const char* name;
    std::string block;  // the lines after the BEGIN line
    Lines expected;
  };
  // One character over kDataFileNameLength. The NUL case reuses its first 40 characters and is 42
  // long, yet reports the control character, because that check comes before the length check.
  const std::string name41(41, 'd');
  // What a name cut to 40 characters would open instead.
  write_file(name41.substr(0, 40), "p1\n");
  const Case cases[] = {
      {"too few column labels",
       "NROW=1 NCOL=3 COLUMNLABELS\nPARAMNAME STARTVALUE\n",
       {"", " *** ERROR: Expected   3 column names but only   2 were listed in ",
        " PARAMETER_DATA block -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      {"column labels missing at the end of the file",
       "NROW=1 NCOL=2 COLUMNLABELS\n",
       {"", " *** ERROR: Expected   2 column names but only   0 were listed in ",
        " PARAMETER_DATA block -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      {"wrong number of default columns",
       "NROW=1 NCOL=3\n",
       {"", " *** ERROR reading block in TABLE format:",
        " When COLUMNLABELS is not specified, NCOL must equal the default number of",
        " columns.  However, NCOL was specified as      3 and the default number of",
        " columns for the PARAMETER_DATA block is   8", " -- STOP EXECUTION (UTL_READBLOCKTABLE)",
        "", " NOTE: The default columns for the PARAMETER_DATA block, in order, are:",
        " PARAMNAME  GROUPNAME  STARTVALUE  ADJUSTABLE  LOWERBOUND  UPPERBOUND",
        "  TRANSFORM  SCALE"}},
      {"group column and group option",
       "NROW=1 NCOL=2 COLUMNLABELS GROUPNAME=g\nPARAMNAME GROUPNAME\n",
       {"", " *** ERROR: Column label GROUPNAME used in conjunction with GROUPNAME= option",
        " in TABLE format, in block \"PARAMETER_DATA\"",
        " -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      {"no key column",
       "NROW=1 NCOL=2 COLUMNLABELS\nNAME VALUE\n",
       {"", " *** ERROR: List of column names does not include \"PARAMNAME\"",
        " in block \"PARAMETER_DATA\" -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      {"header number that is not an integer",
       "NROW=2.5 NCOL=2\n",
       {"", " *** ERROR: The value of \"NROW=2.5\" in the PARAMETER_DATA block is not an integer",
        " (file \"main.in\", line 2) -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      {"header number missing",
       "NROW=1 NCOL=\n",
       {"", " *** ERROR: The value of \"NCOL=\" in the PARAMETER_DATA block is not an integer",
        " (file \"main.in\", line 2) -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      {"data-file name longer than the 40 characters kept",
       "NROW=1 NCOL=1 COLUMNLABELS DATAFILES=1\nPARAMNAME\n" + name41 + "\n",
       {"",
        " *** ERROR: Data-file name \"" + name41 +
            "\" is longer than 40 characters (file \"main.in\", line 4)",
        " -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      {"data-file name with a NUL",
       "NROW=1 NCOL=1 COLUMNLABELS DATAFILES=1\nPARAMNAME\n" + name41.substr(0, 40) + '\0' + "x\n",
       {"",
        " *** ERROR: A data-file name in the PARAMETER_DATA block holds a control character "
        "(file \"main.in\", line 4)",
        " -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      {"data file that is a device",
       "NROW=1 NCOL=1 COLUMNLABELS DATAFILES=1\nPARAMNAME\n/dev/zero\n",
       {"", " *** ERROR: Can't open file \"/dev/zero\"",
        " -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      {"row value with a control character",
       "NROW=2 NCOL=2 COLUMNLABELS\nPARAMNAME X\np1 a\x01b\np2 'c\rd'\nEND PARAMETER_DATA\n",
       {" *** ERROR: The value of X in block PARAMETER_DATA holds a control character (file "
        "\"main.in\", line 4)",
        " *** ERROR: The value of X in block PARAMETER_DATA holds a control character (file "
        "\"main.in\", line 5)",
        "", "      2 Errors found -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      {"data file missing",
       "NROW=1 NCOL=1 COLUMNLABELS DATAFILES=1\nPARAMNAME\nnofile.txt\n",
       {"", " *** ERROR: Can't open file \"nofile.txt\"",
        " -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      {"end of the file before the header",
       "",
       {"",
        " *** ERROR (UTL_READBLOCK): End-of-file encountered when reading PARAMETER_DATA "
        "block"}},
      {"end of the file among the data-file names",
       "NROW=0 NCOL=8 DATAFILES=2000000000\n",
       {"",
        " *** ERROR (UTL_READBLOCK): End-of-file encountered when reading PARAMETER_DATA "
        "block"}},
      {"unmatched quotes in rows",
       "NROW=3 NCOL=2 COLUMNLABELS\nPARAMNAME X\np1 'a\np2 b\np3 c\"\nEND PARAMETER_DATA\n",
       {" *** ERROR: Unmatched quotes in line:", " p1 'a", " *** ERROR: Unmatched quotes in line:",
        " p3 c\"", "", "      2 Errors found -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
      // Counted with the rows' errors: the table is read to its end first.
      {"unmatched quote in the header",
       "NROW=2 NCOL=1 COLUMNLABELS GROUPNAME='g 1\nPARAMNAME\np1\n'p2\nEND PARAMETER_DATA\n",
       {" *** ERROR: Unmatched quotes in line:", " NROW=2 NCOL=1 COLUMNLABELS GROUPNAME='g 1",
        " *** ERROR: Unmatched quotes in line:", " 'p2", "",
        "      2 Errors found -- STOP EXECUTION (UTL_READBLOCKTABLE)"}},
  };
  // Eight labels, so NCOL=3 without COLUMNLABELS is refused, while the NCOL=8 case passes and
  // reaches the data-file names. When listed, six labels fill the first line and the other two go
  // on the next.
  const std::vector<std::string> defaults = {"PARAMNAME",  "GROUPNAME",  "STARTVALUE", "ADJUSTABLE",
                                             "LOWERBOUND", "UPPERBOUND", "TRANSFORM",  "SCALE"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart(std::string("BEGIN PARAMETER_DATA TABLE\n") + c.block);
    EXPECT_THROW(read("PARAMETER_DATA", "PARAMNAME", true, defaults), StopRequest);
    // The whole output is compared, so an extra warning or a second message fails the case as
    // well.
    EXPECT_EQ(output(), c.expected);
  }
}

// NCOL cannot help when there is no default order: that is checked before NCOL is compared with a
// column count, and the stop comes before the row g1 is read.
TEST_F(BlockReaderTest, TableWithoutLabelsNeedsDefaultColumns) {
  input("BEGIN PARAMETER_GROUPS TABLE\nNROW=1 NCOL=1\ng1\nEND PARAMETER_GROUPS\n");
  EXPECT_THROW(read("PARAMETER_GROUPS", "GROUPNAME", false), StopRequest);
  EXPECT_EQ(output(),
            (Lines{"", " *** ERROR: COLUMNLABELS must be defined for PARAMETER_GROUPS block type;",
                   " (No default column order defined) -- STOP EXECUTION (UTL_READBLOCKTABLE)"}));
}

}  // namespace
}  // namespace kalvorin
