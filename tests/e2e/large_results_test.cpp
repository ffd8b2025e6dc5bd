// Results large enough that the runners format them and the dispatcher
// reads them on teams of threads, and ahead of its result phase: a job on
// real runners gives the "_su" file of the same job made serially, and the
// model's own derivatives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "runner_processes.h"

namespace kalvorin::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kObservations = 9000;  // above the size at which teams take over

// Observation j (from 1) is a (1 + j mod 7) + b (j mod 3) / 2 - c (j mod 5),
// written with 10 digits, which the result files' 16 carry back exactly.
const char* const kModel =
    "#!/bin/sh\n"
    "awk 'NR==1{a=$2} NR==2{b=$2} NR==3{c=$2} END{for(j=1;j<=9000;j++)"
    " printf \"%.10g\\n\", a*(1+j%7)+0.5*b*(j%3)-c*(j%5)}' model.in > model.out\n";

std::string main_input(bool parallel) {
  std::ostringstream text;
  text << "BEGIN CONTROL_DATA\n  OUTNAME = case\nEND CONTROL_DATA\n"
       << "BEGIN MODEL_COMMAND_LINES\n  COMMAND = \"./model.sh\"\nEND MODEL_COMMAND_LINES\n"
       << "BEGIN PARAMETER_DATA TABLE\n  NROW=3 NCOL=3 COLUMNLABELS\n"
       << "  PARAMNAME STARTVALUE ADJUSTABLE\n  a 1.0 yes\n  b 2.0 yes\n  c 3.0 yes\n"
       << "END PARAMETER_DATA\n"
       << "BEGIN OBSERVATION_DATA TABLE\n  NROW=" << kObservations << " NCOL=4 COLUMNLABELS\n"
       << "  OBSNAME OBSVALUE STATISTIC STATFLAG\n";
  for (int j = 1; j <= kObservations; ++j) text << "  o" << j << " 1.0 1.0 SD\n";
  text << "END OBSERVATION_DATA\n"
       << "BEGIN MODEL_INPUT_FILES\n  MODINFILE = model.in  TEMPLATEFILE = model.tpl\n"
       << "END MODEL_INPUT_FILES\n"
       << "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE = model.out  INSTRUCTIONFILE = model.ins\n"
       << "END MODEL_OUTPUT_FILES\n";
  if (parallel) {
    text << "BEGIN PARALLEL_CONTROL\n  PARALLEL = yes  OPERATINGSYSTEM = unix\n"
         << "END PARALLEL_CONTROL\n"
         << "BEGIN PARALLEL_RUNNERS TABLE\n  NROW=2 NCOL=3 COLUMNLABELS\n"
         << "  RUNNERNAME RUNNERDIR RUNTIME\n  r1 r1/ 1.0\n  r2 r2/ 1.0\n"
         << "END PARALLEL_RUNNERS\n";
  }
  return text.str();
}

// The model's files in DIRECTORY.
void lay_out_model(const fs::path& directory) {
  write_file((directory / "model.tpl").string(),
             "vtf @\na @a            @\nb @b            @\nc @c            @\n");
  std::string instructions = "vif ~\n";
  for (int j = 1; j <= kObservations; ++j) instructions += "l1 !o" + std::to_string(j) + "!\n";
  write_file((directory / "model.ins").string(), instructions);
  const std::string model = (directory / "model.sh").string();
  write_file(model, kModel);
  chmod(model.c_str(), 0755);
}

class LargeResultsTest : public ::testing::Test {
 protected:
  void TearDown() override { processes_.end_all(); }
  TempDir dir_;
  RunnerProcesses processes_;
};

TEST_F(LargeResultsTest, OnRunnersTheSuFileIsTheSerialOneAndTheModelsDerivatives) {
  lay_out_model(".");
  write_file("case.in", main_input(false));
  const ProgramRun serial = run_kalvorin("case.in");
  ASSERT_EQ(serial.exit_status, 0) << serial.console << serial.errors;
  const std::string expected = read_file("case._su");
  const auto rows = read_su("case._su");
  fs::remove("case._su");

  // Every parameter's derivative, from the model's formula, within the
  // rounding of its 10 digits over a perturbation of one per cent.
  for (const int j : {1, 2, 6, 4095, 8192, 8193, 9000}) {
    SCOPED_TRACE(j);
    const std::string name = "o" + std::to_string(j);
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&name](const auto& row) { return row.first == name; });
    ASSERT_NE(found, rows.end());
    const std::vector<double>& row = found->second;
    ASSERT_EQ(row.size(), 3u);
    EXPECT_NEAR(row[0], 1 + j % 7, 1e-6);
    EXPECT_NEAR(row[1], 0.5 * (j % 3), 1e-6);
    EXPECT_NEAR(row[2], -(j % 5), 1e-6);
  }

  for (const std::string name : {"r1", "r2"}) {
    fs::create_directory(name);
    lay_out_model(name);
  }
  write_file("case.in", main_input(true));
  std::vector<pid_t> pids;
  for (const std::string name : {"r1", "r2"}) pids.push_back(processes_.start(name, name + ".log"));
  const ProgramRun parallel = run_kalvorin("case.in");
  ASSERT_EQ(parallel.exit_status, 0) << parallel.console << parallel.errors;
  EXPECT_NE(parallel.console.find("    2 runner(s) are active\n"), std::string::npos)
      << parallel.console;
  EXPECT_NE(parallel.console.find("     3 of     3 model runs completed.\n"), std::string::npos)
      << parallel.console;
  EXPECT_EQ(read_file("case._su"), expected);
  for (pid_t pid : pids) EXPECT_EQ(processes_.wait_for_exit(pid, 10.0), 0);
}

}  // namespace
}  // namespace kalvorin::testing
