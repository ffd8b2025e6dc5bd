// Stops that used to say nothing on the console: a message written only to
// KALVORIN.out also reaches standard error, with where it starts in that
// file; a KALVORIN.out that cannot be written (a full file system) or
// created (a directory of that name) ends the run with exit status 1 and
// the reason. Standard output stays as it was.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "control_loop_fixture.h"

namespace kalvorin::testing {
namespace {

namespace fs = std::filesystem;

// The number (from 1) of the line of TEXT that begins with LINE.
long line_number_of(const std::string& text, const std::string& line) {
  const std::size_t at = text.find("\n" + line);
  if (at == std::string::npos) return 0;
  long number = 2;
  for (std::size_t i = 0; i < at; ++i) number += text[i] == '\n';
  return number;
}

TEST(StopDiagnostics, MessagesOnlyInTheOutputFileReachStandardError) {
  struct Case {
    const char* what;
    std::function<void(Problem&)> change;
    std::string first_line;  // where the message starts in KALVORIN.out
    std::string message;     // the message, its lines joined
  };
  const Case cases[] = {
      {"an undefined group",
       [](Problem& p) {
         p.parameters =
             "BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=1 GROUPNAME=nogroup\n"
             "END PARAMETER_DATA\n";
       },
       " *** ERROR: \"NOGROUP\" group not defined",
       "*** ERROR: \"NOGROUP\" group not defined 1 Error(s) -- STOP EXECUTION (UTL_GROUPLIST)"},
      {"a misspelled required block",
       [](Problem& p) {
         p.parameters.replace(0, std::string("BEGIN PARAMETER_DATA").size(),
                              "BEGIN PARAMETER_DATAX");
       },
       " *** ERROR (UTL_READBLOCK)",
       "*** ERROR (UTL_READBLOCK): End-of-file encountered while looking for PARAMETER_DATA "
       "block"},
      {"a derivatives file that the model does not write",
       [](Problem& p) {
         p.options = "BEGIN OPTIONS\n  DERIVATIVES_INTERFACE=m.di\nEND OPTIONS\n";
         p.commands =
             "BEGIN MODEL_COMMAND_LINES\n  COMMAND='cp m.model m.out' PURPOSE=forward\n"
             "  COMMAND='cp m.model m.out' PURPOSE=derivatives\n"
             "END MODEL_COMMAND_LINES\n";
         p.parameters =
             "BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes "
             "ISENMETHOD=0\nEND PARAMETER_DATA\n";
         p.other_files = {
             {"m.di", "derivs.dat\n0\n1 1\nROW/DEP\n(FREE)\nPARAMETERS\na\nDEPENDENTS\no1\n"}};
       },
       " ERROR: File of model-calculated derivatives",
       "ERROR: File of model-calculated derivatives \"derivs.dat\" does not exist "
       "(SEN_UEV_POPX_METHOD0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Problem p;
    c.change(p);
    const ProgramRun run = run_problem(p);
    EXPECT_EQ(run.exit_status, 1);
    const long line = line_number_of(read_file("KALVORIN.out"), c.first_line);
    ASSERT_GT(line, 0) << run.output << run.errors;
    // After the warnings of a misspelt name, if any.
    EXPECT_EQ(run.errors.substr(warning_lines(run.errors).size()),
              "kalvorin: error: " + c.message + " (see KALVORIN.out from line " +
                  std::to_string(line) + ")\n");
  }
}

TEST(StopDiagnostics, AStopThatTheConsoleShowsAddsNothing) {
  TempDir dir;
  Problem p;
  // A value that no field of 4 characters holds, shown on the console and
  // now kept in KALVORIN.out as well.
  p.template_text = "vtf @\nvalue @a @\n";
  p.parameters =
      "BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=-1.5e-300 ADJUSTABLE=yes\n"
      "END PARAMETER_DATA\n";
  const ProgramRun run = run_problem(p);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.errors, "");
  const std::size_t at = run.console.find("of parameter \"a\"");
  ASSERT_NE(at, std::string::npos) << run.console;
  // The console's message, wrapped the same, ends KALVORIN.out after an
  // empty line.
  const std::string message = run.console.substr(run.console.rfind('\n', at) + 1);
  EXPECT_TRUE(ends_with(run.output, "\n\n" + message)) << run.output << "\n---\n" << message;
}

TEST(StopDiagnostics, AnOutputFileThatCannotBeCreatedIsNamedWithTheReason) {
  TempDir dir;
  Problem p;
  p.write();
  fs::create_directory("KALVORIN.out");
  const ProgramRun run = run_kalvorin("main.in");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.console, " File open failed--status =     21\n");
  EXPECT_EQ(run.errors, "kalvorin: error: cannot create \"KALVORIN.out\": Is a directory\n");
}

// A small file system of its own, mounted for the test and always removed.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& path) : path_(fs::absolute(path).string()) {
    fs::create_directory(path_);
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  bool make_read_only() {
    return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  }

  // Fills what space is left.
  void fill() {
    std::FILE* filler = std::fopen((path_ + "/filler").c_str(), "w");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
           std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(StopDiagnostics, AFullFileSystemIsNoSuccess) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  TempDir dir;
  SmallFileSystem small("small");
  if (!small.mounted()) GTEST_SKIP() << "no tmpfs could be mounted here";
  {
    Problem p;
    const std::string here = fs::current_path().string();
    fs::current_path("small");
    p.write();
    small.fill();
    fs::current_path(here);
  }
  const ProcessResult run =
      run_process("cd small && '" + std::string(KALVORIN_EXE) + "' main.in 2>../err.txt");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output.find("Normal termination"), std::string::npos) << run.output;
  EXPECT_EQ(read_file("err.txt"),
            "kalvorin: error: cannot write \"KALVORIN.out\": No space left on device; the run is "
            "not complete\n");
  EXPECT_FALSE(fs::exists("small/run1._su"));
}

// A folder that no one can write: no lock is taken, and the open of
// KALVORIN.out says why the job cannot run.
TEST(StopDiagnostics, AReadOnlyFolderNamesTheOutputFileAndTheReason) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  TempDir dir;
  SmallFileSystem small("small");
  if (!small.mounted()) GTEST_SKIP() << "no tmpfs could be mounted here";
  {
    const std::string here = fs::current_path().string();
    fs::current_path("small");
    Problem().write();
    fs::current_path(here);
  }
  ASSERT_TRUE(small.make_read_only());
  const ProcessResult run =
      run_process("cd small && '" + std::string(KALVORIN_EXE) + "' main.in 2>../err.txt");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, " File open failed--status =     30\n");
  EXPECT_EQ(read_file("err.txt"),
            "kalvorin: error: cannot create \"KALVORIN.out\": Read-only file system\n");
  EXPECT_FALSE(fs::exists("small/KALVORIN.lock"));
}

}  // namespace
}  // namespace kalvorin::testing
