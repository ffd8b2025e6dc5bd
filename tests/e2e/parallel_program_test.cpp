// The whole program with its runs on runner processes: the bundled
// groundwater example on runners gives the "_su" file of its serial run,
// the example's own script runs it, and a runner directory without its
// final slash stops the run.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_util.h"
#include "runner_processes.h"

namespace kalvorin::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = KALVORIN_SOURCE_DIR;
const fs::path kExample = kSource / "examples" / "groundwater";
const fs::path kVariant = kSource / "examples" / "groundwater-parallel";

// The work directory of the parallel example: its input file, the files of
// the groundwater example, the model as ./gwmodel, and runner directories
// NAMES with what the model needs there.
void lay_out_work_directory(const std::vector<std::string>& names) {
  fs::copy_file(kVariant / "groundwater-parallel.in", "groundwater-parallel.in");
  for (const char* file : {"aquifer.tpl", "heads.ins", "flows.ins", "heads.cov"})
    fs::copy_file(kExample / file, file);
  fs::create_symlink(KALVORIN_GWMODEL_EXE, "gwmodel");
  for (const std::string& name : names) {
    fs::create_directory(name);
    for (const char* file : {"aquifer.tpl", "heads.ins", "flows.ins"})
      fs::copy_file(kExample / file, fs::path(name) / file);
    fs::create_symlink(KALVORIN_GWMODEL_EXE, fs::path(name) / "gwmodel");
  }
}

// The text of the input file with FROM replaced by TO.
void replace_in_input(const std::string& from, const std::string& to) {
  std::string text = read_file("groundwater-parallel.in");
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  write_file("groundwater-parallel.in", text);
}

// The "_su" file of the example made serially: the same input with
// parallel runs off.
std::string serial_su() {
  TempDir dir;
  lay_out_work_directory({});
  replace_in_input("PARALLEL = yes", "PARALLEL = no");
  const ProgramRun run = run_kalvorin("groundwater-parallel.in");
  EXPECT_EQ(run.exit_status, 0) << run.console;
  return read_file("groundwater._su");
}

class ParallelProgramTest : public ::testing::Test {
 protected:
  void TearDown() override { processes_.end_all(); }
  TempDir dir_;
  RunnerProcesses processes_;
};

TEST_F(ParallelProgramTest, ExampleOnFourRunnersGivesTheSerialSuFile) {
  const std::string expected = serial_su();
  ASSERT_FALSE(expected.empty());
  const std::vector<std::string> names = {"r1", "r2", "r3", "r4"};
  lay_out_work_directory(names);
  std::vector<pid_t> pids;
  for (const std::string& name : names) pids.push_back(processes_.start(name, name + ".log"));
  const ProgramRun run = run_kalvorin("groundwater-parallel.in");
  EXPECT_EQ(run.exit_status, 0) << run.console;
  EXPECT_NE(run.console.find("    4 runner(s) are active\n"), std::string::npos) << run.console;
  // Seven sensitivity runs: central differences for k2, forward for the rest.
  EXPECT_NE(run.console.find("     7 of     7 model runs completed.\n"), std::string::npos)
      << run.console;
  EXPECT_NE(run.console.find("     4  r4                    Terminated      \n"), std::string::npos)
      << run.console;
  EXPECT_EQ(read_file("groundwater._su"), expected);
  for (pid_t pid : pids) EXPECT_EQ(processes_.wait_for_exit(pid, 10.0), 0);
}

TEST_F(ParallelProgramTest, ExampleScriptRunsTheExampleOnItsRunners) {
  const std::string expected = serial_su();
  // The script takes the programs from a build directory.
  fs::create_directories("build/examples");
  fs::create_symlink(KALVORIN_EXE, "build/kalvorin");
  fs::create_symlink(KALVORIN_RUNNER_EXE, "build/kalvorin-runner");
  fs::create_symlink(KALVORIN_GWMODEL_EXE, "build/examples/gwmodel");
  fs::create_directories("examples");
  for (const char* example : {"groundwater", "groundwater-parallel"})
    fs::copy(kSource / "examples" / example, fs::path("examples") / example,
             fs::copy_options::recursive);
  fs::current_path("examples/groundwater-parallel");
  const ProcessResult result = run_process("sh run_parallel.sh ../../build");
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find(" Normal termination of KALVORIN\n"), std::string::npos)
      << result.output;
  EXPECT_EQ(read_file("runs/groundwater._su"), expected);
  EXPECT_EQ(fs::status(fs::path("runs/r1")).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(ParallelProgramTest, RunnerDirectoryWithoutItsFinalSlashStopsTheRun) {
  lay_out_work_directory({"r1"});
  replace_in_input("r1         r1/", "r1         r1");
  const ProgramRun run = run_kalvorin("groundwater-parallel.in");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.output.find("\n ERROR: The following directory name does not end in a back "
                            "slash or forward slash:\n r1\n"),
            std::string::npos)
      << run.output;
  // Nothing was written beside the directory, under names made from its own.
  for (const char* stray : {"r1vdispatch.fin", "r1v_temp.fin", "r1vdispatch.rdy"})
    EXPECT_FALSE(fs::exists(stray)) << stray;
}

}  // namespace
}  // namespace kalvorin::testing
