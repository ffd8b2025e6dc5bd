/*
 * Runs probe_shell against small scripts posing as the shell, then against the real /bin/sh and a
 * path where no shell exists. Each script passes its arguments on to /bin/sh, changed in at most
 * one respect, and the test checks whether direct_start comes out as expected. The fixture gives
 * each test its own directory for the scripts and sets an environment variable that both tests
 * rely on, so it must be set before any probe runs.
 */
#include "platform/shell_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_util.h"

namespace kalvorin {
namespace {

// Stand-ins for /bin/sh: scripts that hand each line to the real shell,
// each but the first differing from it in one way that a direct start
// would not reproduce.
class ShellProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    directory_ = std::filesystem::temp_directory_path() / (std::string("kalvorin_probe_") + info->name());
    std::filesystem::create_directories(directory_);
    setenv("KALVORIN_SHELL_PROBE", "1", 1);
  }
  void TearDown() override {
    unsetenv("KALVORIN_SHELL_PROBE");
    std::filesystem::remove_all(directory_);
  }
  // The counter gives each script its own file, and the owner's execute permission is needed
  // because the probe starts the file itself.
  std::string fake_shell(const std::string& body) {
    const std::string path = (directory_ / ("sh" + std::to_string(++count_))).string();
    testing::write_file(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  std::filesystem::path directory_;
  int count_ = 0;
};

TEST_F(ShellProbeTest, OnlyAShellThatStartsProgramsAsTheDirectStartAllowsIt) {
  // The lines the probe runs through cat get the real shell in these, so
  // that only the signal reports differ.
  const std::string cat_lines_as_they_are = "case \"$2\" in cat\\ *) exec /bin/sh \"$@\";; esac\n";
  struct Case {
    const char* what;
    std::string script;
    bool direct;
  };
  // The probe calls SHELL -c LINE, so $2 in a script is the line. With the extra exec, cat runs
  // under the very pid the probe started, which shell_forked refuses. The two signal cases run
  // /bin/sh without exec, so that the script outlives it and can drop its message or turn status
  // 143 (128 + 15, SIGTERM) into 1. An ignored signal stays ignored across exec and shows in the
  // SigIgn line.
  const Case cases[] = {
      {"passes every line on unchanged", "exec /bin/sh \"$@\"\n", true},
      {"execs a lone program", "case \"$2\" in cat\\ *) exec /bin/sh -c \"exec $2\";; esac\n"
                               "exec /bin/sh \"$@\"\n", false},
      {"keeps quiet about signals", cat_lines_as_they_are + "/bin/sh \"$@\" 2>/dev/null\n", false},
      {"reports a signal as status 1", cat_lines_as_they_are + "/bin/sh \"$@\" || exit 1\n", false},
      {"adds a variable", "export KALVORIN_FAKE_SHELL=1\nexec /bin/sh \"$@\"\n", false},
      {"drops a variable", "unset KALVORIN_SHELL_PROBE\nexec /bin/sh \"$@\"\n", false},
      {"moves to another directory", "cd /\nexec /bin/sh \"$@\"\n", false},
      {"ignores a signal", "trap '' USR1\nexec /bin/sh \"$@\"\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(probe_shell(fake_shell(c.script)).direct_start, c.direct);
  }
}

TEST_F(ShellProbeTest, TheRealShellHereAllowsItAndNoShellForbidsIt) {
  const ShellFindings real = probe_shell("/bin/sh");
  EXPECT_TRUE(real.direct_start);
  EXPECT_EQ(real.directory, std::filesystem::current_path().string());
  // The marker from SetUp shows that the environment was really read back from a program the shell
  // started.
  EXPECT_NE(std::find(real.environment.begin(), real.environment.end(), "KALVORIN_SHELL_PROBE=1"),
            real.environment.end());

  // The environment is filled in only by the last of the probe's checks, so it stays empty when an
  // earlier step fails.
  const ShellFindings missing = probe_shell((directory_ / "no-such-shell").string());
  EXPECT_FALSE(missing.direct_start);
  EXPECT_TRUE(missing.environment.empty());
}

}  // namespace
}  // namespace kalvorin
