// Tests of the warnings for keywords and block labels that no reader takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/stop.h"
#include "block_fixture.h"
#include "input/block_reader.h"
#include "input/filters.h"
#include "input/keyword_tables.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

using testing::BlockReaderTest;

// One row gives the input text, the arguments of a single block read, and the exact standard error
// that the read must produce. The defaults are the column names for a table that has no
// COLUMNLABELS line; the other rows leave them empty.
struct ReadCase {
  const char* name;
  const char* text;   // the main input file
  const char* label;  // block read
  const char* keyitem;
  bool required;
  std::vector<std::string> defaults;
  const char* expected;  // standard error
};

const ReadCase kReadCases[] = {
    {"MisspelledKeywordWithItsNearestName",
     "BEGIN PARAMETER_DATA\n PARAMNAME=p1 STARTVALUE=1\n PERTURBRATE=0.1\nEND PARAMETER_DATA\n",
     "PARAMETER_DATA",
     "PARAMNAME",
     true,
     {},
     "kalvorin: warning: unknown keyword \"PERTURBRATE\" in block PARAMETER_DATA (file "
     "\"main.in\", line 3) is not read; did you mean PERTURBRAT?\n"},
    {"EveryUnknownPairOfALineIsNamed",
     "BEGIN PARAMETER_DATA\n PARAMNAME=p1 adjustible=yes LOWERBOND=0\nEND PARAMETER_DATA\n",
     "PARAMETER_DATA",
     "PARAMNAME",
     true,
     {},
     "kalvorin: warning: unknown keyword \"ADJUSTIBLE\" in block PARAMETER_DATA (file "
     "\"main.in\", line 2) is not read; did you mean ADJUSTABLE?\n"
     "kalvorin: warning: unknown keyword \"LOWERBOND\" in block PARAMETER_DATA (file "
     "\"main.in\", line 2) is not read; did you mean LOWERBOUND?\n"},
    {"FarFromEveryNameGetsNoSuggestion",
     "BEGIN OPTIONS\n VERBOSE=3\n COLOUR=red\nEND OPTIONS\n",
     "OPTIONS",
     "*",
     false,
     {},
     "kalvorin: warning: unknown keyword \"COLOUR\" in block OPTIONS (file \"main.in\", line 3) "
     "is not read\n"},
    {"GroupsTakeTheMembersKeywordsAsDefaults",
     "BEGIN PARAMETER_GROUPS\n GROUPNAME=g1 PERTURBRAT=0.02 ISENMETHOD=2\nEND PARAMETER_GROUPS\n",
     "PARAMETER_GROUPS",
     "GROUPNAME",
     false,
     {},
     ""},
    {"ReplacementValuesMayCarryAnyParameterKeyword",
     "BEGIN PARAMETER_VALUES\n PARAMNAME=p1 STARTVALUE=2 LOWERBOUND=0\nEND PARAMETER_VALUES\n",
     "PARAMETER_VALUES",
     "PARAMNAME",
     false,
     {},
     ""},
    {"TableColumnLabelsAreKeywords",
     "BEGIN PARAMETER_VALUES TABLE\n NROW=1 NCOL=2 COLUMNLABELS\n PARAMNAME STARTVALU\n p1 2\n"
     "END PARAMETER_VALUES\n",
     "PARAMETER_VALUES",
     "PARAMNAME",
     false,
     {},
     "kalvorin: warning: unknown keyword \"STARTVALU\" in block PARAMETER_VALUES (file "
     "\"main.in\", line 3) is not read; did you mean STARTVALUE?\n"},
    {"DefaultColumnsAreKnown",
     "BEGIN PARAMETER_VALUES TABLE\n NROW=1 NCOL=2\n p1 2\nEND PARAMETER_VALUES\n",
     "PARAMETER_VALUES",
     "PARAMNAME",
     false,
     {"PARAMNAME", "STARTVALUE"},
     ""},
    {"SkippedBlockWithAMisspelledLabel",
     "BEGIN PARAMETER_GROUPZ\n GROUPNAME=g1\nEND PARAMETER_GROUPZ\n"
     "BEGIN PARAMETER_DATA\n PARAMNAME=p1\nEND PARAMETER_DATA\n",
     "PARAMETER_DATA",
     "PARAMNAME",
     true,
     {},
     "kalvorin: warning: unknown block \"PARAMETER_GROUPZ\" (file \"main.in\", line 1) is not "
     "read; did you mean PARAMETER_GROUPS?\n"},
    {"SkippedKnownBlockIsNoMisspelling",
     "BEGIN OPTIONS\n VERBOSE=1\nEND OPTIONS\nBEGIN PARAMETER_DATA\n PARAMNAME=p1\n"
     "END PARAMETER_DATA\n",
     "PARAMETER_DATA",
     "PARAMNAME",
     true,
     {},
     ""},
    {"BlocksOfNoReaderOfThisProgramKnowEveryKeyword",
     "BEGIN SOME_BLOCK\n ANYTHING=1\nEND SOME_BLOCK\n",
     "SOME_BLOCK",
     "*",
     true,
     {},
     ""},
};

// BlockReaderTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UnknownNamesTest : public BlockReaderTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(UnknownNamesTest, WarnsOnStandardErrorOnly) {
  const ReadCase& c = GetParam();
  input(c.text);
  ::testing::internal::CaptureStderr();
  // Warnings are written during the read itself, so the capture has to be open before this call.
  // The skipped-block rows rely on the same call: the search for the wanted label passes the
  // earlier blocks and warns of a misspelt one on the way.
  read(c.label, c.keyitem, c.required, c.defaults);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
  // The pairs are read as before; the output file holds no trace of it.
  EXPECT_FALSE(entries().empty());
  // Every warning of this kind contains the word "unknown" in lower case, which makes it enough to
  // search for here.
  for (const std::string& line : output()) EXPECT_EQ(line.find("unknown"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnknownNamesTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& c) {
                           // The row name becomes part of the test name, so it must be unique and
                           // free of blanks and punctuation.
                           return std::string(c.param.name);
                         });

// The blocks after the last one read are looked at for misspelt labels only.
TEST_F(BlockReaderTest, UnreadBlocksAtTheEndAreLookedAt) {
  input(
      "BEGIN MODEL_OUTPUT_FILES\n MODOUTFILE=a INSTRUCTIONFILE=b\nEND MODEL_OUTPUT_FILES\n"
      "BEGIN PARALLEL_CONTROLS\n PARALLEL=yes\nEND PARALLEL_CONTROLS\n"
      "BEGIN PARALLEL_RUNNERS\nEND PARALLEL_RUNNERS\nBEGIN ZEBRA\nEND ZEBRA\n");
  read("MODEL_OUTPUT_FILES", "MODOUTFILE", true);
  read("PARALLEL_CONTROL", "*", false);
  ::testing::internal::CaptureStderr();
  // Reads the unit on to its end, so it has to come after the last block read. Pairs inside the
  // blocks are not checked, only the words after BEGIN.
  warn_unread_blocks(ctx, IN);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kalvorin: warning: unknown block \"PARALLEL_CONTROLS\" (file \"main.in\", line 4) is "
            "not read; did you mean PARALLEL_CONTROL?\n"
            "kalvorin: warning: unknown block \"ZEBRA\" (file \"main.in\", line 9) is not read\n");
}

// A slip is one character changed, added or left out, and longer names are allowed more of them.
// LM for LN is one slip and accepted, while two slips are accepted only in the longer names here.
TEST(NearestName, AllowsAFewSlipsForItsLength) {
  // PERTURBRAT and PERTURBMIN share their first seven letters, so a match has to pick the nearer
  // one rather than the first that looks alike.
  const std::vector<std::string_view> known = {"LN", "BSCAL", "PERTURBRAT", "PERTURBMIN",
                                               "OBSERVATION_GROUPS"};
  EXPECT_EQ(nearest_name("LM", known), "LN");
  EXPECT_EQ(nearest_name("XY", known), "");  // two slips in a name of two
  EXPECT_EQ(nearest_name("BSCALE", known), "BSCAL");
  EXPECT_EQ(nearest_name("PERTRUBRAT", known), "PERTURBRAT");  // a swap is two slips
  EXPECT_EQ(nearest_name("OBSERVATION", known), "");           // a word of its own
  // One S too many after OBSERVATION and one missing at the end make two slips, few enough for a
  // name of this length.
  EXPECT_EQ(nearest_name("OBSERVATIONS_GROUP", known), "OBSERVATION_GROUPS");
}

}  // namespace
}  // namespace kalvorin

namespace kalvorin {
namespace {

// A reader that takes a keyword the tables lack is a programming error: the
// warnings and the reference would call that keyword unknown.
TEST_F(BlockReaderTest, ReadersTakeOnlyTabledKeywords) {
  // COLOUR stands in both blocks, so the different results below come from the block label and not
  // from the keyword.
  input(
      "BEGIN OPTIONS\n VERBOSE=2 COLOUR=red\nEND OPTIONS\nBEGIN SOME_BLOCK\n COLOUR=blue\n"
      "END SOME_BLOCK\n");
  ::testing::internal::CaptureStderr();
  // The unknown pair only brings a warning here; the stop comes later, when a filter asks for the
  // keyword.
  read("OPTIONS", "*", false);
  int verbose = 0;
  // The lower-case name still finds VERBOSE, and the start value 0 shows that the 2 came from the
  // block.
  UTL_FILTER_I(ctx, entries_.head, IOUT, "verbose", verbose);
  EXPECT_EQ(verbose, 2);
  std::string colour;
  EXPECT_THROW(UTL_FILTER_C(ctx, entries_.head, IOUT, "COLOUR", colour), StopRequest);
  std::vector<std::string> colours(1);
  // The list filter must make the same check as the single-value filter.
  EXPECT_THROW(UTL_FILTERLIST_C(ctx, entries_.head, {"COLOUR", 1}, colours), StopRequest);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // A search is used instead of a whole comparison because the capture also holds the
  // unknown-keyword warning from reading OPTIONS.
  EXPECT_NE(err.find("kalvorin: error: keyword COLOUR of block OPTIONS is read but missing from "
                     "the keyword tables\n"),
            std::string::npos);

  // A block of no reader of this program is not held to the tables.
  const KeyItemListPtr other =
      UTL_READBLOCK(ctx, {.label = "SOME_BLOCK", .inunit = IN, .iout = IOUT}).head;
  // The same call that stopped for OPTIONS returns the value here, because the tables do not know
  // the label SOME_BLOCK.
  UTL_FILTER_C(ctx, other, IOUT, "COLOUR", colour);
  EXPECT_EQ(colour, "blue");
}

}  // namespace
}  // namespace kalvorin
