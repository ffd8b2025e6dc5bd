// The operating-system functions of the platform layer, as the run uses
// them, on whichever system the tests are built for (the Windows build runs
// them under Wine): commands and their exit status, command lines with
// quotes and spaces, a rename over an existing file, file names beyond
// ASCII, and text whose lines end in CR LF.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/command.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr const char* kNullDevice = "NUL";
#else
constexpr char kSeparator = '/';
constexpr const char* kNullDevice = "/dev/null";
#endif

namespace fs = std::filesystem;

fs::path path_of(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// A fresh working directory for one test, removed afterwards.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("kalvorin_platform_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    units_.close_all();
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  const fs::path& start_directory() const { return previous_; }

  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream out(path_of(name), std::ios::binary);
    out << bytes;
  }
  static std::string read(const std::string& name) {
    std::ifstream in(path_of(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  SystemEnv system_;
  Console console_;
  UnitTable units_{console_};

 private:
  fs::path previous_;
  fs::path dir_;
};

// The interpreter's own "exit" sets the status on both systems; a command
// that is no program still returns (with the interpreter's status).
TEST_F(PlatformTest, CommandsReturnTheirExitStatus) {
  struct Case {
    const char* command;
    int status;
  };
  Env& env = system_;
  for (const Case c : {Case{"exit 0", 0}, Case{"exit 3", 3}, Case{"exit 255", 255}}) {
    EXPECT_EQ(run_command(c.command).number, c.status) << c.command;
    EXPECT_EQ(env.run_command(c.command).number, c.status) << c.command;
  }
  EXPECT_TRUE(
      run_command(std::string("kalvorin_no_such_program_anywhere 2>") + kNullDevice).failed());
}

// A program in a directory whose name has a blank, quoted, with quoted
// arguments that hold blanks: the interpreter gets the line unchanged.
TEST_F(PlatformTest, CommandWithQuotesAndSpacesReachesTheProgramUnchanged) {
  fs::create_directory("model dir");
  // The probe is named from the directory the tests started in.
  const fs::path source = start_directory() / KALVORIN_PLATFORM_PROBE_EXE;
  const fs::path probe = fs::path("model dir") / source.filename();
  fs::copy_file(source, probe);
  const std::string command = std::string("\"model dir") + kSeparator +
                              probe.filename().string() +
                              "\" \"out file.txt\" 7 \"two words\" plain \"\"";
  EXPECT_EQ(run_command(command).number, 7);
  EXPECT_EQ(read("out file.txt"), "two words\nplain\n\n");
}

// The rename of the signal files replaces a file that is in the way.
TEST_F(PlatformTest, RenameReplacesAnExistingFile) {
  write("v_temp.rdy", "new\n");
  write("vdispatch.rdy", "old contents, longer\n");
  ASSERT_TRUE(system_.file_rename("v_temp.rdy", "vdispatch.rdy"));
  EXPECT_FALSE(system_.file_exists("v_temp.rdy"));
  EXPECT_EQ(read("vdispatch.rdy"), "new\n");
  EXPECT_FALSE(system_.file_rename("v_temp.rdy", "vdispatch.rdy"));
}

// UTF-8 names reach the file system as the same characters (on Windows as
// UTF-16), for files written, read, renamed and deleted.
TEST_F(PlatformTest, FileNamesBeyondAsciiAreKeptAsTheyAre) {
  const std::string name = "Grundwasser_\xC3\xBC\xC3\x9F_\xE6\xB0\xB4.dat";      // üß, 水
  const std::string renamed = "nappe_\xC3\xA9t\xC3\xA9_\xCE\xBB.dat";             // été, λ
  ASSERT_EQ(units_.open(20, name, FileStatus::kReplace, FileAction::kWrite), 0);
  EXPECT_TRUE(units_.write_line(20, "head 100.5"));
  EXPECT_TRUE(units_.close(20));

  std::vector<std::string> listed;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    const std::u8string listed_name = entry.path().filename().u8string();
    listed.emplace_back(listed_name.begin(), listed_name.end());
  }
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], name);

  EXPECT_TRUE(file_exists(name));
  ASSERT_EQ(units_.open(21, name, FileStatus::kOld, FileAction::kRead), 0);
  EXPECT_EQ(units_.holding_file(name), 21);
  std::string line;
  EXPECT_EQ(units_.read_line(21, line, 100), ReadStatus::kOk);
  EXPECT_EQ(line, "head 100.5");
  units_.close(21);

  ASSERT_TRUE(system_.file_rename(name, renamed));
  EXPECT_FALSE(file_exists(name));
  EXPECT_EQ(read(renamed), "head 100.5\n");
  EXPECT_TRUE(file_delete(renamed));
  EXPECT_FALSE(file_exists(renamed));
}

// Lines read the same whether they end in CR LF or LF; what the program
// writes ends in LF alone on every system.
TEST_F(PlatformTest, CrLfInputReadsAsLfAndOutputIsTheSameBytesEverywhere) {
  write("model.out", "first\r\n\r\n  2.5  3.5\r\nlast line\n");
  ASSERT_EQ(units_.open(20, "model.out", FileStatus::kOld, FileAction::kRead), 0);
  std::string line;
  for (const char* expected : {"first", "", "  2.5  3.5", "last line"}) {
    ASSERT_EQ(units_.read_line(20, line, 100), ReadStatus::kOk);
    EXPECT_EQ(line, expected);
  }
  EXPECT_EQ(units_.read_line(20, line, 100), ReadStatus::kEnd);
  units_.close(20);

  ASSERT_EQ(units_.open(21, "written.txt", FileStatus::kReplace, FileAction::kWrite), 0);
  EXPECT_TRUE(units_.write_line(21, "one"));
  EXPECT_TRUE(units_.write_line(21, "two"));
  units_.close(21);
  EXPECT_EQ(read("written.txt"), "one\ntwo\n");
}

// A file of several read blocks reads line for line, and a step back at
// any line, at a block's end too, reads that line again.
TEST_F(PlatformTest, StepsBackAcrossReadBlocksReadTheLineAgain) {
  std::string contents;
  for (int i = 0; i < 3000; ++i) contents += std::string(999, static_cast<char>('a' + i % 26)) + "\r\n";
  write("blocks.dat", contents);
  ASSERT_EQ(units_.open(20, "blocks.dat", FileStatus::kOld, FileAction::kRead), 0);
  std::string line;
  for (int i = 0; i < 3000; ++i) {
    const std::string expected(999, static_cast<char>('a' + i % 26));
    ASSERT_EQ(units_.read_line(20, line, 2000), ReadStatus::kOk);
    ASSERT_EQ(line, expected) << "line " << i + 1;
    ASSERT_TRUE(units_.backspace(20));
    ASSERT_EQ(units_.read_line(20, line, 2000), ReadStatus::kOk);
    ASSERT_EQ(line, expected) << "line " << i + 1 << " again";
  }
  EXPECT_EQ(units_.read_line(20, line, 2000), ReadStatus::kEnd);
}

// A file to read must be a regular file: a directory and a device are
// refused, as on POSIX; a file written over in place ends with its new text.
TEST_F(PlatformTest, OpeningRefusesDirectoriesAndDevicesAndCutsOverwrittenFiles) {
  fs::create_directory("adir");
  EXPECT_NE(units_.open(20, "adir", FileStatus::kOld, FileAction::kRead), 0);
  EXPECT_EQ(units_.open(20, kNullDevice, FileStatus::kOld, FileAction::kRead), kOpenNotRegular);
  EXPECT_FALSE(units_.is_open(20));

  write("over.dat", "a much longer old text\n");
  ASSERT_EQ(units_.open(21, "over.dat", FileStatus::kOverwrite, FileAction::kWrite), 0);
  EXPECT_TRUE(units_.write_line(21, "short"));
  EXPECT_TRUE(units_.close(21));
  EXPECT_EQ(read("over.dat"), "short\n");
}

// The files of the environment: whole contents, pieces read and written,
// a file cut and written on, one file under two names, the working
// directory.
TEST_F(PlatformTest, TheEnvironmentReadsWritesAndNamesFiles) {
  SystemEnv system;
  write("whole.txt", "line 1\r\nline 2\n");
  std::string text;
  ASSERT_TRUE(system.read_file("whole.txt", text));
  EXPECT_EQ(text, "line 1\r\nline 2\n");  // the bytes as they stand
  EXPECT_FALSE(system.read_file("missing.txt", text));
  fs::create_directory("adir");
  EXPECT_FALSE(system.read_file("adir", text));
  EXPECT_EQ(system.open_reader("adir"), nullptr);
  EXPECT_EQ(system.open_reader(kNullDevice), nullptr);

  std::unique_ptr<FileReader> reader = system.open_reader("whole.txt");
  ASSERT_NE(reader, nullptr);
  std::string pieces;
  EXPECT_EQ(reader->read_more(pieces, 5), 5);
  EXPECT_EQ(reader->read_more(pieces, 100), 10);
  EXPECT_EQ(reader->read_more(pieces, 100), 0);
  EXPECT_EQ(pieces, text);
  reader.reset();

  {
    std::unique_ptr<FileWriter> fresh = system.open_fresh("whole.txt");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->write("abc"));
    EXPECT_TRUE(fresh->write("defgh"));
  }
  EXPECT_EQ(read("whole.txt"), "abcdefgh");
  {
    std::unique_ptr<FileWriter> after = system.open_appending_at("whole.txt", 3);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->write("XY"));
  }
  EXPECT_EQ(read("whole.txt"), "abcXY");
  EXPECT_EQ(system.open_appending_at("missing.txt", 0), nullptr);

  const std::string here = system.current_directory();
  ASSERT_FALSE(here.empty());
  EXPECT_TRUE(system.same_file("whole.txt", here + kSeparator + "whole.txt"));
  EXPECT_FALSE(system.same_file("whole.txt", "adir"));
  EXPECT_FALSE(system.same_file("missing.txt", "missing.txt"));
  EXPECT_EQ(system.resolved_path("missing.txt"), "");
  ASSERT_TRUE(system.change_directory("adir"));
  const std::string up = ".." + std::string(1, kSeparator) + "whole.txt";
  EXPECT_TRUE(system.current_directory().ends_with("adir")) << system.current_directory();
  EXPECT_TRUE(system.same_file(up, here + kSeparator + "whole.txt"));
  EXPECT_TRUE(system.same_file(system.resolved_path(up), here + kSeparator + "whole.txt"));
  EXPECT_FALSE(system.change_directory("no such directory"));
  ASSERT_TRUE(system.change_directory(here));
}

// The local clock less its offset is universal time, as the C library's
// gmtime gives it; the date is a date.
TEST_F(PlatformTest, LocalClockLessItsOffsetIsUniversalTime) {
  const std::time_t before = std::time(nullptr);
  const ClockReading local = clock_now();
  const std::time_t after = std::time(nullptr);
  EXPECT_TRUE(local[1] >= 1 && local[1] <= 12 && local[2] >= 1 && local[2] <= 31);
  EXPECT_TRUE(local[3] >= -12 * 60 && local[3] <= 14 * 60) << local[3];
  EXPECT_TRUE(local[7] >= 0 && local[7] <= 999);
  const int local_minute = local[4] * 60 + local[5];
  auto universal_minute = [](std::time_t t) {
    const std::tm* utc = std::gmtime(&t);
    return utc->tm_hour * 60 + utc->tm_min;
  };
  const int shifted = ((local_minute - local[3]) % 1440 + 1440) % 1440;
  EXPECT_TRUE(shifted == universal_minute(before) || shifted == universal_minute(after))
      << "local " << local[4] << ":" << local[5] << " offset " << local[3];
}

}  // namespace
}  // namespace kalvorin
