// REPORT = NO leaves the directory as it was; the default writes the files.
#include "driver/report_step.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/run_settings.h"
#include "driver/options.h"
#include "platform/units.h"
#include "report_fixture.h"
#include "test_util.h"

namespace kalvorin {
namespace {

// Checks the report step from options text to files on disk. Each case gets a fresh directory and
// context, reads its OPTIONS and CONTROL_DATA blocks with the driver's own readers, then runs the
// step on a small diagonal problem. The number of directory entries before and after the step
// tells whether it wrote.
std::size_t files_in(const std::string& directory) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++n;
  return n;
}

TEST(ReportStep, WritesTheFilesUnlessReportIsNo) {
  const struct {
    const char* options;
    std::size_t files_added;
  } cases[] = {
      {"", 9},  // no OPTIONS block
      {"BEGIN OPTIONS\n REPORT=YES\nEND OPTIONS\n", 9},
      {"BEGIN OPTIONS\n REPORT=NO\nEND OPTIONS\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    testing::TempDir dir;
    testing::TestContext t;
    RunContext& ctx = t.ctx;
    testing::open_main_input(ctx, std::string(c.options) +
                                      "BEGIN CONTROL_DATA\n OUTNAME=case\nEND CONTROL_DATA\n");
    RunOptions options;
    {
      testing::CapturedOutput out(ctx.units);
      BAS_INI_OPTIONS(ctx, IN, IOUT, options);
      int ncovmat = 0;
      MAIN_INI_CONTROL(ctx, IN, IOUT, options, ncovmat);
    }
    ctx.units.close(IN);
    // Counted after the input has been read and closed, so the difference holds only what the
    // report step adds.
    const std::size_t before = files_in(".");
    testing::ReportProblem p = testing::diagonal_problem();
    MAIN_UEV_SENSITIVITY_REPORT(ctx, p.input(), options);
    EXPECT_EQ(files_in("."), before + c.files_added);
    // Six of the nine files are checked by name; the count above covers the others.
    for (const char* name : {"case.report.html", "case.residuals.csv", "case.groups.csv",
                             "case.sensitivities.csv", "case.jcb", "case.summary.json"}) {
      EXPECT_EQ(file_exists(name), c.files_added > 0) << name;
    }
  }
}

}  // namespace
}  // namespace kalvorin
