/*
 * Runs the readers of the OPTIONS and CONTROL_DATA blocks on small input files and compares the
 * settings, and for OPTIONS also the exact text written. Each case renews the context, writes its
 * text to the main input file and opens it, then starts capturing output before calling the
 * reader. Expected output is built from the same padded help line that the reader writes, so a
 * change of wording or width there has to be made here too.
 */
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

// The input unit is opened on the fixture's current context, so input() has to come after
// renew_context() in a loop.
class OptionsTest : public testing::ContextTest {
 protected:
  // Opens `text` as the main input file on unit 9.
  void input(const std::string& text) {
    write_file("main.in", text);
    ASSERT_EQ(ctx.units.open(IN, "main.in", FileStatus::kOld, FileAction::kRead), 0);
  }
  TempDir dir_;
};

// A help line as written: one blank, then the text padded to 79 columns.
std::string help(const std::string& text) {
  // The text may have at most 79 characters, since the subtraction is unsigned and would wrap
  // round. The level 3 line has 64 characters and so gets 15 blanks.
  return " " + text + std::string(79 - text.size(), ' ') + "\n";
}

// Follows the OPTIONS block in most cases, and stands alone or first where no options are to be
// found.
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
  // The level 4 row fixes where the echo starts: its help line speaks of all input, yet the block
  // is echoed only at level 5. The rows without options expect 3, the level that a renewed context
  // starts with.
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
    // BAS_INI_OPTIONS leaves VERBOSE alone when it finds no block, so without a new context the
    // level of one case would carry over into the next.
    renew_context();
    input(c.text);
    CapturedOutput out(ctx.units);
    RunOptions options;
    BAS_INI_OPTIONS(ctx, IN, IOUT, options);
    EXPECT_EQ(ctx.VERBOSE, c.verbose);
    EXPECT_EQ(options.derivatives_interface_file, c.derivatives);
    EXPECT_EQ(out.text(), c.output);
  }
}

// REPORT only switches the report; the lines written stay those of the same
// block without it.
TEST_F(OptionsTest, ReportKeywordSwitchesTheReportAndLeavesTheEchoAlone) {
  // One expected text serves all rows, because level 3 is below the echo and REPORT adds no line
  // of its own. The last row puts REPORT before VERBOSE to show that their order does not matter.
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
    renew_context();
    RunOptions options;
    options.report = !c.report;  // a stale setting is not kept
    input(std::string("BEGIN OPTIONS\n ") + c.options + "\nEND OPTIONS\n" + kControl);
    CapturedOutput out(ctx.units);
    BAS_INI_OPTIONS(ctx, IN, IOUT, options);
    EXPECT_EQ(options.report, c.report);
    EXPECT_EQ(out.text(), level3);
  }
  renew_context();
  input(kControl);
  RunOptions options;
  options.report = false;
  CapturedOutput out(ctx.units);
  BAS_INI_OPTIONS(ctx, IN, IOUT, options);
  EXPECT_TRUE(options.report);  // no OPTIONS block: the default
}

// Unlike OPTIONS, CONTROL_DATA need not be the first block of the file.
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
    renew_context();
    RunOptions options;
    options.outname = "stale";
    input(c.text);
    CapturedOutput out(ctx.units);
    // Starts at a value other than 0, so that the check shows the reader has set it.
    int ncovmat = 4;
    MAIN_INI_CONTROL(ctx, IN, IOUT, options, ncovmat);
    EXPECT_EQ(ncovmat, 0);
    EXPECT_EQ(options.outname, c.outname);
  }
}

}  // namespace
}  // namespace kalvorin
