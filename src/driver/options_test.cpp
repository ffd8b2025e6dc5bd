#include "driver/options.h"

#include <gtest/gtest.h>

#include "base/run_settings.h"
#include "base/stop.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::CapturedOutput;
using testing::TempDir;
using testing::write_file;

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset_program_state(); }
  void TearDown() override { testing::reset_program_state(); }
  // Opens `text` as the main input file on unit 9.
  void input(const std::string& text) {
    write_file("main.in", text);
    ASSERT_EQ(unit_open(IN, "main.in", FileStatus::kOld, FileAction::kRead), 0);
  }
  TempDir dir_;
};

// A help line as written: one blank, then the text padded to 79 columns.
std::string help(const std::string& text) {
  return " " + text + std::string(79 - text.size(), ' ') + "\n";
}

const std::string kControl = "BEGIN CONTROL_DATA\n  OUTNAME=run\nEND CONTROL_DATA\n";

TEST_F(OptionsTest, VerboseLevelsEchoAndHelpLine) {
  const std::string hyphens38(38, '-');
  struct Case {
    const char* name;
    std::string text;
    int verbose;
    std::string derivatives;
    std::string output;
  };
  const Case cases[] = {
      {"no OPTIONS block", kControl, 3, "",
       "\n No options were read\n\n" +
           help("VERBOSE=3 -- Warnings, notes, and selected input will be written")},
      // Only the first block of the file can be the options.
      {"OPTIONS after CONTROL_DATA", kControl + "BEGIN OPTIONS\n VERBOSE=0\nEND OPTIONS\n", 3, "",
       "\n No options were read\n\n" +
           help("VERBOSE=3 -- Warnings, notes, and selected input will be written")},
      {"above 5 is 5, with the echo", "BEGIN OPTIONS\n VERBOSE=9\nEND OPTIONS\n" + kControl, 5, "",
       "\n Echo OPTIONS input:\n\n Keyword" + std::string(33, ' ') +
           "Value        Group = " + std::string(12, ' ') + "\n " + hyphens38 + "  " + hyphens38 +
           "\n VERBOSE" + std::string(31, ' ') + "  9\n " + std::string(78, '-') + "\n\n" +
           help("VERBOSE=5 -- All available output will be written")},
      {"below 0 is 0, without a help line", "BEGIN OPTIONS\n VERBOSE=-2\nEND OPTIONS\n" + kControl,
       0, "", ""},
      {"derivatives interface file",
       "BEGIN OPTIONS\n VERBOSE=1 DERIVATIVES_INTERFACE='my di.txt'\nEND OPTIONS\n" + kControl, 1,
       "my di.txt",
       "\n" + help("VERBOSE=1 -- Warnings will be written") +
           "\n Derivatives interface file is: my di.txt\n"},
      {"level 4", "BEGIN OPTIONS\n VERBOSE=4\nEND OPTIONS\n" + kControl, 4, "",
       "\n" + help("VERBOSE=4 -- Warnings, notes, and all input will be written")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::reset_program_state();
    input(c.text);
    CapturedOutput out;
    RunOptions options;
    BAS_INI_OPTIONS(legacy_context(), IN, IOUT, options);
    EXPECT_EQ(VERBOSE, c.verbose);
    EXPECT_EQ(options.derivatives_interface_file, c.derivatives);
    EXPECT_EQ(out.text(), c.output);
  }
}

// REPORT only switches the report; the lines written stay those of the same
// block without it.
TEST_F(OptionsTest, ReportKeywordSwitchesTheReportAndLeavesTheEchoAlone) {
  const std::string level3 =
      "\n" + help("VERBOSE=3 -- Warnings, notes, and selected input will be written");
  const struct {
    const char* options;
    bool report;
  } cases[] = {
      {"VERBOSE=3", true},
      {"VERBOSE=3 REPORT=NO", false},
      {"VERBOSE=3 REPORT=yes", true},
      {"REPORT=F VERBOSE=3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    testing::reset_program_state();
    RunOptions options;
    options.report = !c.report;  // a stale setting is not kept
    input(std::string("BEGIN OPTIONS\n ") + c.options + "\nEND OPTIONS\n" + kControl);
    CapturedOutput out;
    BAS_INI_OPTIONS(legacy_context(), IN, IOUT, options);
    EXPECT_EQ(options.report, c.report);
    EXPECT_EQ(out.text(), level3);
  }
  testing::reset_program_state();
  input(kControl);
  RunOptions options;
  options.report = false;
  CapturedOutput out;
  BAS_INI_OPTIONS(legacy_context(), IN, IOUT, options);
  EXPECT_TRUE(options.report);  // no OPTIONS block: the default
}

TEST_F(OptionsTest, ControlDataGivesOutnameAndEmptiesTheCovarianceCount) {
  struct Case {
    std::string text;
    std::string outname;
  };
  const Case cases[] = {
      {"BEGIN CONTROL_DATA\n  OUTNAME='my run'\nEND CONTROL_DATA\n", "my run"},
      {"BEGIN CONTROL_DATA\nEND CONTROL_DATA\n", ""},
      // A block before it is passed over.
      {"BEGIN OTHER\n X=1\nEND OTHER\nBEGIN CONTROL_DATA\n OUTNAME=b\nEND CONTROL_DATA\n", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::reset_program_state();
    RunOptions options;
    options.outname = "stale";
    input(c.text);
    CapturedOutput out;
    int ncovmat = 4;
    MAIN_INI_CONTROL(legacy_context(), IN, IOUT, options, ncovmat);
    EXPECT_EQ(ncovmat, 0);
    EXPECT_EQ(options.outname, c.outname);
  }
}

}  // namespace
}  // namespace kalvorin
