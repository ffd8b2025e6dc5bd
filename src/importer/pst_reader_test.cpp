/*
 * Feeds small control files, held as strings, to read_control_file() and checks what comes back or
 * how it fails. Every test starts from kControlFile, a valid problem of 23 lines, and most change
 * a piece of its text through replaced(). The first tests look at the returned PstProblem,
 * including the line ranges of what was left out. The parameterised test then breaks one thing at
 * a time and compares the start of the exception's message, so line numbers and wording are both
 * fixed here: adding a line to kControlFile or rewording a message means updating the cases.
 */
#include "importer/pst_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace kalvorin::importer {
namespace {

// Line numbers on the left are the ones the cases below name.
const std::string kControlFile =
    "pcf\n"                                               // 1
    "* control data\n"                                    // 2
    "norestart estimation\n"                              // 3
    "2 3 1 0 1\n"                                         // 4
    "1 1 single point 1 0 0\n"                            // 5
    "5.0 2.0 0.3 0.03 10\n"                               // 6
    "* parameter groups\n"                                // 7
    "g relative 0.01 0.0 always_1 1.0 parabolic\n"        // 8
    "* parameter data\n"                                  // 9
    "a none relative 1.0 -10 10 g 1.0 0.0 1\n"            // 10
    "b tied relative 2.0 0 10 g 1.0 0.0 1\n"              // 11
    "b a\n"                                               // 12
    "* observation groups\n"                              // 13
    "obs\n"                                               // 14
    "* observation data\n"                                // 15
    "o1 1.0 1.0 obs\n"                                    // 16
    "o2 2.0 1.0 obs\n"                                    // 17
    "o3 3.0 1.0 obs\n"                                    // 18
    "* model command line\n"                              // 19
    "sh model.sh\n"                                       // 20
    "* model input/output\n"                              // 21
    "m.tpl m.in\n"                                        // 22
    "m.ins m.out\n";                                      // 23

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // EXPECT rather than ASSERT, because the fatal assertions of GoogleTest can be used only in
  // functions that return void. The guard below then keeps replace() from being called with npos,
  // which would throw.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The unchanged file must pass every check of the reader, which the other tests rely on: a failure
// they see then comes from their own change.
TEST(PstReader, ReadsEverySectionTheConversionUses) {
  const PstProblem p = read_control_file(kControlFile, "case.pst");
  // The size is asserted first so that a wrong count ends the test here instead of letting the
  // indexing below run past the vector. The same holds for the other ASSERT lines.
  ASSERT_EQ(p.parameters.size(), 2u);
  EXPECT_EQ(p.parameters[0].partrans, "none");
  EXPECT_DOUBLE_EQ(p.parameters[0].lower, -10.0);
  EXPECT_EQ(p.parameters[1].partrans, "tied");
  EXPECT_EQ(p.parameters[1].parent, "a");
  EXPECT_EQ(p.parameters[1].tie_line, 12);
  ASSERT_EQ(p.parameter_groups.size(), 1u);
  EXPECT_EQ(p.parameter_groups[0].inctyp, "relative");
  EXPECT_DOUBLE_EQ(p.parameter_groups[0].derinc, 0.01);
  ASSERT_EQ(p.observations.size(), 3u);
  EXPECT_DOUBLE_EQ(p.observations[2].value, 3.0);
  EXPECT_EQ(p.observations[2].line, 18);
  ASSERT_EQ(p.commands.size(), 1u);
  EXPECT_EQ(p.commands[0].text, "sh model.sh");
  ASSERT_EQ(p.templates.size(), 1u);
  EXPECT_EQ(p.templates[0].interface_file, "m.tpl");
  EXPECT_EQ(p.templates[0].model_file, "m.in");
  ASSERT_EQ(p.instructions.size(), 1u);
  EXPECT_EQ(p.instructions[0].interface_file, "m.ins");
  EXPECT_EQ(p.instructions[0].model_file, "m.out");
  // JACFILE is 0 and there are no further sections, so the estimation settings are the only entry.
  // They run from the first line after the header, 3, to the line before "* parameter groups", 6.
  ASSERT_EQ(p.left_out.size(), 1u);
  EXPECT_EQ(p.left_out[0].first_line, 3);
  EXPECT_EQ(p.left_out[0].last_line, 6);
}

TEST(PstReader, KeepsWhatIsLeftOutWithItsLines) {
  // NPRIOR must become 1 along with the section added below, or the reader would stop on the
  // differing counts.
  std::string text = replaced(kControlFile, "2 3 1 0 1\n", "2 3 1 1 1\n");
  text += "* prior information\n"     // 24
          "pi1 1.0 * a = 1.0 1.0 pr\n"  // 25
          "& + 1.0 * b\n"             // 26
          "* regularisation\n"        // 27
          "1.0 1.0 0.1\n"             // 28
          "++ some_option(1)\n";      // 29
  const PstProblem p = read_control_file(text, "case.pst");
  // Entry 0 is again the control data settings. The prior information is noted while it is read,
  // the unused section after all lookups, and the "++" line last.
  ASSERT_EQ(p.left_out.size(), 4u);
  EXPECT_EQ(p.left_out[1].what, "1 prior information equation");
  EXPECT_EQ(p.left_out[1].first_line, 24);
  EXPECT_EQ(p.left_out[1].last_line, 26);
  EXPECT_EQ(p.left_out[2].what, "\"* regularisation\"");
  EXPECT_EQ(p.left_out[3].first_line, 29);
}

// Covers the other layout, in which the index of the instruction lines starts again at 0 in a
// section of its own.
TEST(PstReader, ReadsSeparateModelInputAndOutputSections) {
  const std::string text = replaced(kControlFile, "* model input/output\nm.tpl m.in\nm.ins m.out\n",
                                    "* model input\nm.tpl m.in\n* model output\nm.ins m.out\n");
  const PstProblem p = read_control_file(text, "case.pst");
  ASSERT_EQ(p.instructions.size(), 1u);
  // The extra header moves the instruction line down by one: headers on 21 and 23, the template on
  // 22, the instruction on 24 instead of 23.
  EXPECT_EQ(p.instructions[0].line, 24);
}

// One change to kControlFile and the failure it must cause. what is used only in the output of a
// failing test; from and to go to replaced(); message is compared as a prefix, so it may stop
// before the end of the real text.
struct BrokenCase {
  const char* what;
  const char* from;
  const char* to;
  const char* message;  // begins with the line it names
};

class BrokenControlFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenControlFile, StopsNamingTheLine) {
  const BrokenCase& c = GetParam();
  const std::string text = replaced(kControlFile, c.from, c.to);
  try {
    read_control_file(text, "case.pst");
    // Reached only when nothing was thrown. Without it, a broken file that is accepted would pass
    // the test unnoticed.
    ADD_FAILURE() << "no failure for: " << c.what;
  } catch (const ImportFailure& failure) {
    const std::string message = failure.what();
    EXPECT_EQ(message.rfind(std::string("case.pst line ") + c.message, 0), 0u)
        << c.what << "\n" << message;
  }
}

// Line numbers refer to the text after the change. Removing the two lines of "* observation
// groups" moves "* observation data" from 15 to 13, and that is the line named. Where entries are
// missing at the end of a section, the line after it is named: three observations on 16 to 18 with
// NOBS 4 give 19. For a repeated name it is the later line, 18 for the second "o1".
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenControlFile,
    ::testing::Values(
        BrokenCase{"no header", "pcf\n", "pfc\n", "1: expected \"pcf\""},
        BrokenCase{"missing section", "* observation groups\nobs\n", "",
                   "13: expected the section \"* observation groups\", found \"* observation "
                   "data\""},
        BrokenCase{"missing last sections", "* model command line\nsh model.sh\n* model "
                   "input/output\nm.tpl m.in\nm.ins m.out\n", "",
                   "19: expected the section \"* model command line\", found the end of the file"},
        BrokenCase{"fewer observations than NOBS", "2 3 1 0 1", "2 4 1 0 1",
                   "19: expected 4 observations in \"* observation data\" (NOBS on case.pst "
                   "line 4), found 3"},
        BrokenCase{"more observations than NOBS", "2 3 1 0 1", "2 2 1 0 1",
                   "18: expected 2 observations"},
        BrokenCase{"a tie line missing", "b a\n", "", "12: expected 3 lines in \"* parameter data\""},
        BrokenCase{"more template lines than NTPLFLE", "m.tpl m.in\n", "m.tpl m.in\nn.tpl n.in\n",
                   "24: expected 2 lines in \"* model input/output\" (NTPLFLE 1 and NINSFLE 1 on case.pst line 5), found more"},
        BrokenCase{"a count that is no integer", "2 3 1 0 1", "2 3.5 1 0 1",
                   "4: expected NOBS, the number of observations (an integer of at least 1)"},
        BrokenCase{"an observed value that is no number", "o2 2.0", "o2 two",
                   "17: expected OBSVAL, the observed value (a number) in \"* observation data\", "
                   "found \"two\""},
        BrokenCase{"a bound that is no number", "-10 10 g", "-10 ten g",
                   "10: expected PARUBND, the upper bound (a number)"},
        BrokenCase{"an item missing", "o3 3.0 1.0 obs", "o3 3.0 1.0",
                   "18: expected OBGNME, the observation's group in \"* observation data\", found "
                   "nothing"},
        BrokenCase{"an unknown transformation", "a none", "a square",
                   "10: expected PARTRANS (one of none, log, fixed, tied)"},
        BrokenCase{"an unknown increment type", "g relative", "g percent", "8: expected INCTYP"},
        BrokenCase{"SCALE other than 1", "g 1.0 0.0 1\nb", "g 2.0 0.0 1\nb",
                   "10: \"a\" has SCALE 2.0 and OFFSET 0.0: only SCALE 1 and OFFSET 0 convert"},
        BrokenCase{"OFFSET other than 0", "g 1.0 0.0 1\nb", "g 1.0 5 1\nb",
                   "10: \"a\" has SCALE 1.0 and OFFSET 5"},
        BrokenCase{"DERCOM of another command", "g 1.0 0.0 1\nb", "g 1.0 0.0 2\nb",
                   "10: \"a\" has DERCOM 2"},
        BrokenCase{"a start value outside the bounds", "a none relative 1.0", "a none relative 11",
                   "10: PARVAL1 of \"a\" lies outside its bounds"},
        BrokenCase{"a log-transformed parameter with a bound of 0", "a none relative 1.0 -10",
                   "a log relative 1.0 0", "10: \"a\" is log-transformed"},
        BrokenCase{"a weight of 0", "o1 1.0 1.0", "o1 1.0 0.0", "16: observation \"o1\" has WEIGHT 0.0"},
        BrokenCase{"a tie to an unknown parameter", "b a\n", "b c\n",
                   "12: \"b\" is tied to \"c\", which is no adjustable parameter"},
        BrokenCase{"an undefined observation group", "o2 2.0 1.0 obs", "o2 2.0 1.0 heads",
                   "17: the group \"heads\" of \"o2\" is not in \"* observation groups\""},
        BrokenCase{"a repeated observation", "o3 3.0", "o1 3.0", "18: observation \"o1\" is given twice"},
        BrokenCase{"a name against the naming rule", "o2 2.0", "2o 2.0",
                   "17: expected OBSNME, the observation's name (a name of at most 20"},
        BrokenCase{"a parameter name too long", "a none", "abcdefghijklm none",
                   "10: expected PARNME, the parameter's name (a name of at most 12"},
        BrokenCase{"a section given twice", "* observation groups\nobs\n",
                   "* observation groups\nobs\n* parameter groups\n",
                   "15: the section \"* parameter groups\" is given twice"},
        BrokenCase{"text before the first section", "* control data\n", "xyz\n* control data\n",
                   "2: expected the section \"* control data\""}));

}  // namespace
}  // namespace kalvorin::importer
