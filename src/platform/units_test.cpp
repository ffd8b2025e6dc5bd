// Line reading of the unit table: line ends, cutting, stepping back.
#include "platform/units.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_reads.h"
#include "base/run_context.h"
#include "base/stop.h"
#include "platform/command.h"
#include "platform/console.h"
#include "test_util.h"

namespace kalvorin {
namespace {

TEST(UnitsTest, LinesAreReadCutAndReadAgainAfterAStepBack) {
  Console console;
  UnitTable units(console);
  testing::TempDir dir;
  testing::write_file("f.txt", "one\r\n\nabcdefgh\nlast");
  ASSERT_EQ(units.open(20, "f.txt", FileStatus::kOld, FileAction::kRead), 0);
  std::string line;
  struct Step {
    bool backspace_first;
    ReadStatus status;
    const char* line;
    long number;
  };
  const Step steps[] = {
      {false, ReadStatus::kOk, "one", 1},   {false, ReadStatus::kOk, "", 2},
      {false, ReadStatus::kOk, "abcde", 3}, {true, ReadStatus::kOk, "abcde", 3},
      {false, ReadStatus::kOk, "last", 4},  {false, ReadStatus::kEnd, "", 4},
  };
  for (const Step& step : steps) {
    if (step.backspace_first) {
      ASSERT_TRUE(units.backspace(20));
    }
    EXPECT_EQ(units.read_line(20, line, 5), step.status);
    EXPECT_EQ(line, step.line);
    EXPECT_EQ(units.line_number(20), step.number);
  }
  units.close(20);
}

// Lines are cut out of blocks of the file: a file of many lines of every
// length, some ending in CR LF and the last without a line end, reads back
// line for line whatever block boundary a line straddles.
TEST(UnitsTest, LinesStraddlingBlockBoundariesReadWhole) {
  Console console;
  UnitTable units(console);
  testing::TempDir dir;
  std::vector<std::string> expected;
  std::string contents;
  for (int i = 0; contents.size() < 3000000; ++i) {
    std::string line(static_cast<std::size_t>((i * 7919) % 3001), static_cast<char>('a' + i % 26));
    if (!line.empty()) line[0] = '\t';  // tabs are text like any other
    expected.push_back(line);
    contents += line + (i % 3 == 0 ? "\r\n" : "\n");
  }
  // Only a CR at the end of a line is dropped, at the end of the file too.
  expected.push_back("en\rd");
  contents += "en\rd\r";
  testing::write_file("many.txt", contents);
  ASSERT_EQ(units.open(20, "many.txt", FileStatus::kOld, FileAction::kRead), 0);
  std::string_view line;
  std::size_t n = 0;
  while (units.read_line_view(20, line, 50000) == ReadStatus::kOk) {
    ASSERT_LT(n, expected.size());
    ASSERT_EQ(line, expected[n]) << "line " << n + 1;
    ++n;
    ASSERT_EQ(units.line_number(20), static_cast<long>(n));
  }
  EXPECT_EQ(n, expected.size());
  units.close(20);
}

// Lines taken in batches read as the same lines one by one, each batch's
// views all valid together, whatever the batch's size and wherever the
// block ends; a step back after a batch goes back over its last line.
TEST(UnitsTest, BatchesOfLinesReadAsLinesOneByOne) {
  Console console;
  UnitTable units(console);
  testing::TempDir dir;
  std::vector<std::string> expected;
  std::string contents;
  for (int i = 0; contents.size() < 2500000; ++i) {
    std::string line(static_cast<std::size_t>((i * 7919) % 301), static_cast<char>('a' + i % 26));
    expected.push_back(line.substr(0, 200));
    contents += line + (i % 3 == 0 ? "\r\n" : "\n");
  }
  expected.push_back("last");
  contents += "last";
  testing::write_file("many.txt", contents);
  for (std::size_t batch : {std::size_t{1}, std::size_t{7}, std::size_t{5000}}) {
    SCOPED_TRACE(batch);
    ASSERT_EQ(units.open(20, "many.txt", FileStatus::kOld, FileAction::kRead), 0);
    std::vector<std::string_view> views(batch);
    std::size_t n = 0;
    ReadStatus status = ReadStatus::kOk;
    while (std::size_t got = units.read_line_views(20, views, 200, status)) {
      ASSERT_EQ(status, ReadStatus::kOk);
      ASSERT_LE(n + got, expected.size());
      for (std::size_t k = 0; k < got; ++k) ASSERT_EQ(views[k], expected[n + k]) << n + k + 1;
      n += got;
      ASSERT_EQ(units.line_number(20), static_cast<long>(n));
      if (n == 1000 * batch) {
        ASSERT_TRUE(units.backspace(20));
        std::string_view again;
        ASSERT_EQ(units.read_line_view(20, again, 200), ReadStatus::kOk);
        ASSERT_EQ(again, expected[n - 1]);
      }
    }
    EXPECT_EQ(status, ReadStatus::kEnd);
    EXPECT_EQ(n, expected.size());
    units.close(20);
  }
}

TEST(UnitsTest, LinesLongerThanAnyBufferAreCutAndTheNextLineFollows) {
  Console console;
  UnitTable units(console);
  testing::TempDir dir;
  // 200000 characters span several read-ahead blocks; the CR of the second
  // line lies beyond the cut and the third line ends in CR LF with no LF.
  const std::string long_line = std::string(200000, 'a') + "z";
  testing::write_file("f.txt", long_line + "\n" + std::string(7, 'b') + "\r\n" + "cde\r");
  ASSERT_EQ(units.open(20, "f.txt", FileStatus::kOld, FileAction::kRead), 0);
  std::string line;
  struct Step {
    std::size_t max_length;
    const char* line;
  };
  const Step steps[] = {{5, "aaaaa"}, {7, "bbbbbbb"}, {3, "cde"}};
  for (const Step& step : steps) {
    EXPECT_EQ(units.read_line(20, line, step.max_length), ReadStatus::kOk);
    EXPECT_EQ(line, step.line);
  }
  EXPECT_EQ(units.read_line(20, line, 5), ReadStatus::kEnd);
  // Read again without a cut, the long line comes back whole, and a step
  // back after it returns to the line that follows it.
  units.close(20);
  ASSERT_EQ(units.open(20, "f.txt", FileStatus::kOld, FileAction::kRead), 0);
  EXPECT_EQ(units.read_line(20, line, long_line.size() * 2), ReadStatus::kOk);
  EXPECT_EQ(line, long_line);
  EXPECT_EQ(units.read_line(20, line, 100), ReadStatus::kOk);
  ASSERT_TRUE(units.backspace(20));
  EXPECT_EQ(units.read_line(20, line, 100), ReadStatus::kOk);
  EXPECT_EQ(line, "bbbbbbb");
  units.close(20);
}

// A line longer than any block is cut and the rest skipped; stepping back
// over it reads the same cut again, and a reader that takes whole lines gets
// all of it.
TEST(UnitsTest, LinesLongerThanABlockAreCutOrReadWhole) {
  Console console;
  UnitTable units(console);
  testing::TempDir dir;
  const std::string huge(700001, 'x');
  testing::write_file("long.txt", "first\n" + huge + "\r\nafter\n");
  struct Case {
    std::size_t max_length;
    std::size_t expected_length;
  };
  for (const Case c : {Case{50000, 50000}, Case{1000000, 700001}}) {
    ASSERT_EQ(units.open(20, "long.txt", FileStatus::kOld, FileAction::kRead), 0);
    std::string line;
    ASSERT_EQ(units.read_line(20, line, c.max_length), ReadStatus::kOk);
    EXPECT_EQ(line, "first");
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_EQ(units.read_line(20, line, c.max_length), ReadStatus::kOk);
      EXPECT_EQ(line, huge.substr(0, c.expected_length));
      EXPECT_EQ(units.line_number(20), 2);
      if (pass == 0) {
        ASSERT_TRUE(units.backspace(20));
      }
    }
    ASSERT_EQ(units.read_line(20, line, c.max_length), ReadStatus::kOk);
    EXPECT_EQ(line, "after");
    EXPECT_EQ(units.read_line(20, line, c.max_length), ReadStatus::kEnd);
    EXPECT_EQ(units.line_number(20), 3);
    units.close(20);
  }
}

// The table itself only reports the line: the stop is its caller's.
TEST(UnitsTest, ALineLongerThanTheLimitIsReportedAsAValue) {
  testing::TempDir dir;
  const std::string longest(kMaxLineBytes - 1, 'x');
  testing::write_file("f.txt", "first\n" + longest + "y\nlast\n");
  for (std::size_t max_length : {std::size_t{2000}, kMaxLineBytes * 2}) {
    SCOPED_TRACE(max_length);
    Console console;
    UnitTable units(console);
    ASSERT_EQ(units.open(20, "f.txt", FileStatus::kOld, FileAction::kRead), 0);
    std::string line;
    ASSERT_EQ(units.read_line(20, line, max_length), ReadStatus::kOk);
    EXPECT_EQ(units.read_line(20, line, max_length), ReadStatus::kTooLong);
    EXPECT_EQ(units.line_number(20), 1);
    EXPECT_EQ(console.line_count(), 0);
  }
}

// Lines gathered into one block reach the file as they stand.
TEST(UnitsTest, TextWrittenAsABlockKeepsItsLines) {
  Console console;
  UnitTable units(console);
  testing::TempDir dir;
  ASSERT_EQ(units.open(21, "out.txt", FileStatus::kReplace, FileAction::kWrite), 0);
  EXPECT_TRUE(units.write_line(21, "one"));
  EXPECT_TRUE(units.write_text(21, "two\nthree\n"));
  EXPECT_TRUE(units.write_text(21, ""));
  EXPECT_TRUE(units.write_line(21, "four"));
  EXPECT_TRUE(units.close(21));
  EXPECT_EQ(testing::read_file("out.txt"), "one\ntwo\nthree\nfour\n");
  EXPECT_FALSE(units.write_text(21, "closed\n"));
}

// A file written over in place ends where the new text ends, whatever it
// held before; a device has no length to cut.
TEST(UnitsTest, OverwrittenFileHoldsOnlyTheNewText) {
  Console console;
  UnitTable units(console);
  testing::TempDir dir;
  struct Case {
    const char* before;  // nullptr: no file yet
    const char* text;
  };
  const Case cases[] = {
      {nullptr, "new\n"},
      {"a much longer old text\nof two lines\n", "new\n"},
      {"old\n", "a longer new text\n"},
      {"same\n", ""},
  };
  for (const Case& c : cases) {
    file_delete("o.txt");
    if (c.before) testing::write_file("o.txt", c.before);
    ASSERT_EQ(units.open(21, "o.txt", FileStatus::kOverwrite, FileAction::kWrite), 0);
    EXPECT_TRUE(units.write_text(21, c.text));
    EXPECT_TRUE(units.close(21));
    EXPECT_EQ(testing::read_file("o.txt"), c.text) << (c.before ? c.before : "(none)");
  }
  ASSERT_EQ(units.open(21, "/dev/null", FileStatus::kOverwrite, FileAction::kWrite), 0);
  EXPECT_TRUE(units.write_text(21, "gone\n"));
  EXPECT_TRUE(units.close(21));
}

// Reads the file's first line under an address-space limit of 512 MB, cut
// to MAX_LENGTH; true when the read stops the run.
bool line_stops_under_memory_limit(std::size_t max_length) {
  testing::TestContext t;
  const rlimit limit{512u << 20, 512u << 20};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
  std::string line;
  if (t.ctx.units.open(20, "zeros.bin", FileStatus::kOld, FileAction::kRead) != 0) return false;
  try {
    read_line(t.ctx, 20, line, max_length);
  } catch (const StopRequest&) {
    return true;
  }
  return false;
}

// A file without line ends, larger than the memory the process may take,
// stops the run at the line limit, whether its line is cut or taken whole,
// and within bounded memory.
TEST(UnitsDeathTest, AFileWithoutLineEndsStopsWithinBoundedMemory) {
  if (testing::kAddressSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unbounded address space";
  testing::TempDir dir;
  testing::write_file("zeros.bin", "");
  std::filesystem::resize_file("zeros.bin", 600u << 20);  // 600 MB of NUL bytes, sparse
  for (std::size_t max_length : {std::size_t{2000}, std::size_t{1} << 40}) {
    SCOPED_TRACE(max_length);
    EXPECT_EXIT(std::_Exit(line_stops_under_memory_limit(max_length) ? 0 : 3),
                ::testing::ExitedWithCode(0), "");
  }
}

// A line of the limit's length, its line end included, still reads; one
// character more stops the run with a message naming the file and the line,
// cut or taken whole.
TEST(UnitsTest, ALineLongerThanTheLimitStopsTheRun) {
  testing::TestContext t;
  RunContext& ctx = t.ctx;
  testing::TempDir dir;
  const std::string longest(kMaxLineBytes - 1, 'x');
  testing::write_file("f.txt", "first\n" + longest + "\n" + longest + "y\nlast\n");
  for (std::size_t max_length : {std::size_t{2000}, kMaxLineBytes * 2}) {
    SCOPED_TRACE(max_length);
    ASSERT_EQ(ctx.units.open(20, "f.txt", FileStatus::kOld, FileAction::kRead), 0);
    std::string line;
    ASSERT_EQ(read_line(ctx, 20, line, max_length), ReadStatus::kOk);
    ASSERT_EQ(read_line(ctx, 20, line, max_length), ReadStatus::kOk);
    EXPECT_EQ(line.size(), std::min(max_length, longest.size()));
    const std::string shown =
        testing::console_of_stop([&] { read_line(ctx, 20, line, max_length); });
    EXPECT_EQ(shown, "\n ERROR: Line 3 of file \"f.txt\" is longer than 1048576 characters: "
                       "it is not a text file that can be read\n");
    ctx.units.close(20);
  }
}

// Only regular files are read: a device or a pipe is refused at once (a
// pipe without a writer would hold the open for ever, /dev/zero never ends),
// without a wait. Writing to a device stays possible.
TEST(UnitsDeathTest, FilesToReadMustBeRegularFiles) {
  Console console;
  UnitTable units(console);
  testing::TempDir dir;
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  EXPECT_EXIT(
      {
        alarm(20);  // a guard against a hang, not the check
        const bool refused =
            units.open(20, "pipe", FileStatus::kOld, FileAction::kRead) == kOpenNotRegular &&
            units.open(20, "/dev/zero", FileStatus::kOld, FileAction::kRead) == kOpenNotRegular &&
            units.open(20, "/dev/null", FileStatus::kUnknown, FileAction::kRead) ==
                kOpenNotRegular &&
            units.open(20, ".", FileStatus::kOld, FileAction::kRead) == EISDIR &&
            !units.is_open(20) &&
            units.open(20, "/dev/null", FileStatus::kReplace, FileAction::kWrite) == 0;
        std::_Exit(refused ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

// A name with a control character is refused: with a NUL the system would
// open the file named by the part before it.
TEST(UnitsTest, NamesWithControlCharactersAreRefused) {
  Console console;
  UnitTable units(console);
  testing::TempDir dir;
  testing::write_file("m", "the file before the NUL\n");
  for (const std::string& name : {std::string("m\0.tpl", 6), std::string("m\n"),
                                 std::string("m\t"), std::string("m\x7f")}) {
    SCOPED_TRACE(static_cast<int>(name.back()));
    EXPECT_EQ(units.open(20, name, FileStatus::kOld, FileAction::kRead), kOpenControlChar);
    EXPECT_EQ(units.open(21, name, FileStatus::kReplace, FileAction::kWrite), kOpenControlChar);
    EXPECT_FALSE(units.is_open(20));
    EXPECT_FALSE(units.is_open(21));
  }
  EXPECT_EQ(testing::read_file("m"), "the file before the NUL\n");
}

}  // namespace
}  // namespace kalvorin

namespace kalvorin {
namespace {

// A device that is always full: every failure is kept with its reason, for
// the flush, the close and every write after.
TEST(UnitsTest, WriteFailuresKeepTheirReason) {
  Console console;
  UnitTable units(console);
  ASSERT_EQ(units.open(20, "/dev/full", FileStatus::kReplace, FileAction::kWrite), 0);
  EXPECT_TRUE(units.write_line(20, "buffered, so not yet refused"));
  EXPECT_EQ(units.write_error(20), 0);
  units.flush(20);
  EXPECT_EQ(units.write_error(20), ENOSPC);
  EXPECT_EQ(units.finish(20), ENOSPC);
  EXPECT_EQ(system_error_text(ENOSPC), "No space left on device");
  testing::TempDir dir;
  ASSERT_EQ(units.open(20, "fine.txt", FileStatus::kReplace, FileAction::kWrite), 0);
  EXPECT_TRUE(units.write_line(20, "x"));
  EXPECT_EQ(units.finish(20), 0);
}

TEST(UnitsTest, TheLastMessageWrittenIsKnownWithItsLine) {
  Console console;
  UnitTable units(console);
  testing::TempDir dir;
  ASSERT_EQ(units.open(20, "out.txt", FileStatus::kReplace, FileAction::kWrite), 0);
  units.follow_messages(20);
  EXPECT_EQ(units.last_message(20).first_line, 0);
  units.write_line(20, " an echo");
  units.write_line(20, "");
  units.write_text(20, "  first   paragraph\n  goes on\n\n last paragraph \n");
  WrittenMessage m = units.last_message(20);
  EXPECT_EQ(m.first_line, 6);  // after the echo, an empty line, two lines, an empty line
  EXPECT_EQ(m.text, "last paragraph");
  // An ERROR line begins the message, whatever empty lines follow it...
  units.write_line(20, " *** ERROR: first");
  units.write_line(20, " *** ERROR: second");
  units.write_line(20, "");
  units.write_line(20, " 2 Error(s)");
  m = units.last_message(20);
  EXPECT_EQ(m.first_line, 7);
  EXPECT_EQ(m.text, "*** ERROR: first *** ERROR: second 2 Error(s)");
  EXPECT_EQ(m.console_lines, console.line_count());
  // ... until the console has a line: then the last paragraph again.
  console.write_line("");
  units.write_line(20, "");
  units.write_line(20, std::string(2000, 'x'));
  m = units.last_message(20);
  EXPECT_EQ(m.first_line, 12);
  EXPECT_EQ(m.text.size(), kMessageTextLength);
  units.close(20);
}

// A block of lines is followed as the same lines written one by one: the
// word "ERROR" at a block's start, its end, beside the exponent letters of
// a table, after a blank-only line, and cut by a line end (no match).
TEST(UnitsTest, ABlockOfLinesIsFollowedAsItsLinesOneByOne) {
  const std::vector<std::string> blocks = {
      "ERROR at the start\n 0.1E+01 0.2E-01\n",
      " 0.1E+01  0.2E+02 ERR\nOR 0.3E-03\n   \n last\n",
      " 0.1E+01 0.2E+02\n \n 12 ERRORS 0.1E+01\n goes on\n\n",
      std::string(3000, 'E') + "\n trailing ERROR",
      "\n\n 0.5E+00 and at its end ERROR\n",
      " OBS #  OBSERVATION\n ROR ERRO OERRORR\n",
  };
  for (std::size_t n = 0; n < blocks.size(); ++n) {
    SCOPED_TRACE(n);
    Console console;
    UnitTable units(console);
    testing::TempDir dir;
    ASSERT_EQ(units.open(20, "block.txt", FileStatus::kReplace, FileAction::kWrite), 0);
    ASSERT_EQ(units.open(21, "lines.txt", FileStatus::kReplace, FileAction::kWrite), 0);
    units.follow_messages(20);
    units.follow_messages(21);
    for (std::size_t b = 0; b <= n; ++b) {
      units.write_text(20, blocks[b]);
      std::string_view rest = blocks[b];
      while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        units.write_line(21, rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
      }
      if (b == 1) console.write_line("");
    }
    const WrittenMessage block = units.last_message(20);
    const WrittenMessage lines = units.last_message(21);
    EXPECT_EQ(block.first_line, lines.first_line);
    EXPECT_EQ(block.text, lines.text);
    EXPECT_EQ(block.console_lines, lines.console_lines);
    units.close(20);
    units.close(21);
  }
}

TEST(UnitsTest, CommandsDoNotInheritOpenUnits) {
  Console console;
  UnitTable units(console);
  testing::TempDir dir;
  ASSERT_EQ(units.open(20, "held_open.txt", FileStatus::kReplace, FileAction::kWrite), 0);
  ASSERT_EQ(units.open(21, "held_open.txt", FileStatus::kOld, FileAction::kRead), 0);
  // The shell lists the files it holds open; ours must not be among them.
  run_command("ls -l /proc/$$/fd > fds.txt 2>&1");
  std::string fds = testing::read_file("fds.txt");
  EXPECT_FALSE(fds.empty());
  EXPECT_EQ(fds.find("held_open.txt"), std::string::npos) << fds;
  units.close(21);
  units.close(20);
}

}  // namespace
}  // namespace kalvorin
