// The signal file layouts: the exact text of each, and that what one side
// writes the other reads back unchanged; the pauses, deletions and the
// write-then-rename step.
#include "parallel/signal_files.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "base/thread_team.h"
#include "fake_env.h"
#include "input/number_format_cases.h"
#include "platform/env.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::read_file;
using testing::write_file;

// Checks the signal file module from both ends. The layout tests compare formatted text with
// literals spelled out column by column, and the round-trip tests write such text to disk, reopen
// it on unit 20 and read it back. Reading depends on order: the counts in the head tell the block
// reader how many items to expect. The tests of pauses, deletions and renames use a fake
// environment that records pauses, so rounding and retries show up as a list of milliseconds.
std::string pad(const std::string& text, std::size_t width) {
  // The text must not be longer than the width: the subtraction is unsigned and would wrap to a
  // huge count.
  return text + std::string(width - text.size(), ' ');
}

// A model description: the model interface and what its runs share.
struct Description {
  ModelInterfaceTable mio;
  ModelRunSetup setup;
};

Description small_description() {
  Description d;
  d.mio.MODINFILE = {"m.in"};
  d.mio.TEMPLATEFILE = {"m.tpl"};
  d.setup.parameter_names = {"A", "BB"};
  d.setup.widths = {13, 8};
  d.mio.CATEGORY = {"OBS"};
  d.setup.observation_names = {"o1"};
  d.mio.MODOUTFILE = {"m.out"};
  d.mio.INSTRUCTIONFILE = {"m.ins"};
  d.mio.marker_delimiter = {'@'};
  d.setup.read_category = {true};
  d.mio.instructions.text = "abc";
  d.mio.instructions.line_start = {1};
  d.setup.nopoint = 0;
  d.setup.double_protocol = 1;
  d.mio.instructions.line_advance_count = 1;
  return d;
}

class SignalFilesTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  SystemEnv system_;
  RunContext ctx_{system_};
};

TEST_F(SignalFilesTest, DescriptionHasTheFixedLayout) {
  DescriptionHead head;
  head.RUNNERLABEL = "r1";
  head.RENAMECMD = "mv";
  head.WAIT = 0.001;
  head.RUNNERVERBOSE = 3;
  const Description d = small_description();
  head.counts = counts_of(d.mio, d.setup);
  // Counts: 3 characters, 1 line, 1 input file, 1 output file, 2 parameters,
  // NOPOINT 0, double protocol, 1 category, 1 observation, 1 line advance.
  std::string expected = "r1\nmv    \n 0.10000E-02\n         3\n";
  for (int count : {3, 1, 1, 1, 2, 0, 1, 1, 1, 1}) {
    expected += std::string(9, ' ') + std::to_string(count) + "\n";
  }
  expected += pad("m.in", 2000) + "\n" + pad("m.tpl", 2000) + "\n";
  expected += " A            BB          \n";
  expected += "   13            8        \n";
  expected += " OBS   \n";
  expected += " o1                  \n";
  expected += pad("m.out", 2000) + "\n" + pad("m.ins", 2000) + "\n";
  expected += " @\n T\nabc\n         1\n";
  EXPECT_EQ(format_description(head, d.mio, d.setup), expected);
}

TEST_F(SignalFilesTest, BlocksWrapAtTheirItemCountAndAnEmptyBlockIsOneLine) {
  std::string out;
  append_block(out, {"a", "b", "c", "d"}, 3);
  EXPECT_EQ(out, "abc\nd\n");
  out.clear();
  // A count that is an exact multiple of the items per line must not leave an extra empty line
  // behind.
  append_block(out, {"a", "b", "c"}, 3);
  EXPECT_EQ(out, "abc\n");
  out.clear();
  append_block(out, {}, 3);
  EXPECT_EQ(out, "\n");
}

TEST_F(SignalFilesTest, DescriptionReadsBackAsWritten) {
  Description d = small_description();
  // Seven names and forty-one delimiters take a second line each; no read
  // flags at all is an empty block.
  d.setup.parameter_names = {"P1", "P2", "P3", "P4", "P5", "P6", "P7"};
  d.setup.widths = {1, 2, 3, 4, 5, 6, 1000};
  d.mio.MODOUTFILE.assign(41, "out file");
  d.mio.INSTRUCTIONFILE.assign(41, "x.ins");
  d.mio.CATEGORY.assign(41, "OBS");
  d.mio.marker_delimiter.assign(41, '~');
  d.setup.read_category = {};
  d.mio.instructions.text = std::string(81, 'x') + "  ";  // blanks at the end survive
  d.mio.instructions.line_start = {1, 2, 3, 4, 5, 6, 7, 8, 83};
  DescriptionHead head{"runner one", "ren", 0.25, 5, counts_of(d.mio, d.setup)};
  write_file("vdispatch.rdy", format_description(head, d.mio, d.setup));

  ASSERT_EQ(ctx_.units.open(20, "vdispatch.rdy", FileStatus::kOld, FileAction::kRead), 0);
  DescriptionHead read_head;
  for (int item = 0; item < kHeadItems; ++item) {
    ASSERT_TRUE(read_head_item(ctx_, 20, item, read_head)) << kHeadItemNames[item];
  }
  EXPECT_EQ(read_head.RUNNERLABEL, "runner one");
  EXPECT_EQ(read_head.RENAMECMD, "ren   ");
  EXPECT_DOUBLE_EQ(read_head.WAIT, 0.25);
  EXPECT_EQ(read_head.RUNNERVERBOSE, 5);
  EXPECT_EQ(read_head.counts.NMODOUT, 41);
  EXPECT_EQ(read_head.counts.NCATEGORIES, 0);
  Description back;
  std::string failed;
  ASSERT_TRUE(read_description_blocks(ctx_, 20, read_head.counts, back.mio, back.setup, failed))
      << failed;
  ctx_.units.close(20);
  EXPECT_EQ(back.mio.MODINFILE, d.mio.MODINFILE);
  EXPECT_EQ(back.mio.TEMPLATEFILE, d.mio.TEMPLATEFILE);
  EXPECT_EQ(back.setup.parameter_names, d.setup.parameter_names);
  EXPECT_EQ(back.setup.widths, d.setup.widths);
  EXPECT_EQ(back.mio.CATEGORY, d.mio.CATEGORY);
  EXPECT_EQ(back.setup.observation_names, d.setup.observation_names);
  EXPECT_EQ(back.mio.MODOUTFILE, d.mio.MODOUTFILE);
  EXPECT_EQ(back.mio.INSTRUCTIONFILE, d.mio.INSTRUCTIONFILE);
  EXPECT_EQ(back.mio.marker_delimiter, d.mio.marker_delimiter);
  EXPECT_EQ(back.setup.read_category, d.setup.read_category);
  EXPECT_EQ(back.mio.instructions.text, d.mio.instructions.text);
  EXPECT_EQ(back.mio.instructions.line_start, d.mio.instructions.line_start);
  EXPECT_EQ(back.setup.double_protocol, 1);
  EXPECT_EQ(back.mio.instructions.line_advance_count, 1);
}

TEST_F(SignalFilesTest, CutShortDescriptionNamesTheFirstMissingBlock) {
  const Description d = small_description();
  DescriptionHead head{"r", "mv", 0.001, 3, counts_of(d.mio, d.setup)};
  std::string text = format_description(head, d.mio, d.setup);
  // Drop the last three lines: read flags, instruction text, line starts.
  for (int i = 0; i < 4; ++i) text.erase(text.rfind('\n', text.size() - 2) + 1);
  write_file("vdispatch.rdy", text);
  ASSERT_EQ(ctx_.units.open(20, "vdispatch.rdy", FileStatus::kOld, FileAction::kRead), 0);
  DescriptionHead read_head;
  for (int item = 0; item < kHeadItems; ++item) {
    ASSERT_TRUE(read_head_item(ctx_, 20, item, read_head));
  }
  Description back;
  std::string failed;
  EXPECT_FALSE(read_description_blocks(ctx_, 20, read_head.counts, back.mio, back.setup, failed));
  EXPECT_EQ(failed, "MRKDEL");
}

TEST_F(SignalFilesTest, AssignmentAndResultCarrySixteenDigits) {
  RunAssignment a{"sh model.sh", 7, 12, {1.5, 1234.5, 1e-5, -2.0}};
  // G24.16: fixed notation with 16 significant digits in 20 columns and four
  // blanks from 0.1 up, exponent notation below.
  const std::string expected = pad("sh model.sh", 2000) + "\n" + "         7\n" +
                               "        12\n" +
                               "    1.500000000000000        1234.500000000000    "
                               "   0.1000000000000000E-04\n" +
                               "   -2.000000000000000    \n";
  EXPECT_EQ(format_assignment(a), expected);
  write_file("vdispar.rdy", expected);
  ASSERT_EQ(ctx_.units.open(20, "vdispar.rdy", FileStatus::kOld, FileAction::kRead), 0);
  RunAssignment back;
  std::string failed;
  ASSERT_TRUE(read_assignment(ctx_, 20, 4, back, failed)) << failed;
  ctx_.units.close(20);
  EXPECT_EQ(back.COMMAND, "sh model.sh");
  EXPECT_EQ(back.RUNNUMBER, 7);
  EXPECT_EQ(back.RUNCOUNT, 12);
  EXPECT_EQ(back.RUNVALUES, a.RUNVALUES);

  EXPECT_EQ(format_result(3, {0.25}), "         3\n   0.2500000000000000    \n");
}

TEST_F(SignalFilesTest, ValuesThatDoNotReadAreRefused) {
  struct Case {
    const char* text;
    const char* failed;
  };
  const Case cases[] = {
      {"cmd\n         1\n         2\n    1.5      abc\n", "RUNVALUES"},
      {"cmd\n         1\n         2\n    1.5\n", "RUNVALUES"},  // one value missing
      {"cmd\n       1.5\n", "RUNNUMBER"},
      {"cmd\n", "RUNNUMBER"},
  };
  for (const Case& c : cases) {
    write_file("vdispar.rdy", c.text);
    ASSERT_EQ(ctx_.units.open(20, "vdispar.rdy", FileStatus::kOld, FileAction::kRead), 0);
    RunAssignment back;
    std::string failed;
    EXPECT_FALSE(read_assignment(ctx_, 20, 2, back, failed)) << c.text;
    EXPECT_EQ(failed, c.failed) << c.text;
    ctx_.units.close(20);
  }
}

// A result of many thousand values is read on several threads: every value
// where its line puts it, and a spoilt slot anywhere still refuses the file.
TEST_F(SignalFilesTest, LargeResultReadsEveryValueAndRefusesASpoiltOne) {
  const int n = 20000;
  std::vector<double> values;
  // Quarters and eighths: exact in 16 digits, so the oracle is the list.
  for (int k = 0; k < n; ++k) values.push_back((k % 2 == 0 ? 1 : -1) * (0.125 * k + 0.25));
  const std::string text = format_result(9, values);
  auto read_back = [this](const std::string& file_text, std::vector<double>& back) {
    write_file("vrundep.rdy", file_text);
    EXPECT_EQ(ctx_.units.open(20, "vrundep.rdy", FileStatus::kOld, FileAction::kRead), 0);
    int run = 0;
    EXPECT_TRUE(read_result_run(ctx_, 20, run));
    EXPECT_EQ(run, 9);
    const bool read = read_result_values(ctx_, 20, n, back);
    ctx_.units.close(20);
    return read;
  };
  std::vector<double> back;
  ASSERT_TRUE(read_back(text, back));
  EXPECT_EQ(back, values);
  // One bad slot at the start, in the middle, at the very end; a last line
  // missing; the last line cut short of its value.
  const std::size_t line = 76;  // three slots of 25 and the line end
  const std::size_t first_value = 11;
  const std::size_t middle = first_value + (n / 3 / 2) * line + 25;
  const std::size_t last = text.size() - 1 - 25;  // n = 3k + 2: the last line's second slot
  for (std::size_t at : {first_value, middle, last}) {
    std::string spoilt = text;
    spoilt.replace(at, 25, std::string(20, ' ') + "1.x5 ");
    EXPECT_FALSE(read_back(spoilt, back)) << "value spoilt at byte " << at;
  }
  const std::size_t last_line = text.rfind('\n', text.size() - 2) + 1;
  EXPECT_FALSE(read_back(text.substr(0, last_line), back));
  EXPECT_FALSE(read_back(text.substr(0, last_line + 25) + "\n", back));
}

// A large result made and read by a team of threads: the G24.16 edits of
// the table of texts written by a Fortran run-time library, repeated past
// the size at which the team takes over, on a count that leaves the last
// line short. The file must be those texts, 3 to a line, and read back as
// one thread reads it.
struct ResultCases {
  std::vector<double> values;
  std::vector<std::string> texts;
  std::string file;  // the result file of run 4 composed from the texts
};

// READABLE: only values that a reader takes back (no NaN, no infinity, no
// exponent of three digits).
ResultCases result_cases(std::size_t count, bool readable) {
  ResultCases r;
  while (r.values.size() < count) {
    for (const edit_table::EditCase& c : edit_table::kCases) {
      const double v = std::fabs(c.value);
      if (std::string_view(c.format) != "G24.16" || r.values.size() == count) continue;
      if (readable && !(v == 0.0 || (v >= 1e-99 && v < 1e99))) continue;
      r.values.push_back(c.value);
      r.texts.emplace_back(c.text);
    }
  }
  r.file = "         4\n";
  for (std::size_t i = 0; i < r.texts.size(); ++i) {
    r.file += " " + r.texts[i];
    if (i % 3 == 2 || i + 1 == r.texts.size()) r.file += '\n';
  }
  return r;
}

TEST_F(SignalFilesTest, LargeResultByATeamIsTheFortranTextAndReadsAsOneThreadReadsIt) {
  const std::size_t n = 12001;
  const std::unique_ptr<ThreadTeam> team = result_team(static_cast<int>(n));
  ASSERT_NE(team, nullptr);
  ASSERT_GT(team->size(), 1u);
  const ResultCases every = result_cases(n, false);
  for (int repeat = 0; repeat < 3; ++repeat) {  // the team serves one result after another
    ASSERT_EQ(format_result(4, every.values, team.get()), every.file);
  }

  auto read_back = [&](const std::string& file_text, ThreadTeam* reader, std::vector<double>& back) {
    write_file("vrundep.rdy", file_text);
    EXPECT_EQ(ctx_.units.open(20, "vrundep.rdy", FileStatus::kOld, FileAction::kRead), 0);
    int run = 0;
    const bool read = read_result_run(ctx_, 20, run) &&
                      read_result_values(ctx_, 20, static_cast<int>(n), back, reader);
    ctx_.units.close(20);
    return read;
  };
  const ResultCases readable = result_cases(n, true);
  ASSERT_EQ(format_result(4, readable.values, team.get()), readable.file);
  std::vector<double> by_team, by_one;
  ASSERT_TRUE(read_back(readable.file, team.get(), by_team));
  ASSERT_TRUE(read_back(readable.file, nullptr, by_one));
  ASSERT_EQ(by_team.size(), n);
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(by_team[i]), std::bit_cast<std::uint64_t>(by_one[i]))
        << readable.texts[i];
    EXPECT_EQ(by_team[i], std::strtod(readable.texts[i].c_str(), nullptr)) << readable.texts[i];
  }
  // A spoilt slot in the first line, in the last line of a middle block of
  // lines, in the last line; the last line missing; an unreadable edit.
  const std::size_t line = 76;
  const std::string& file = readable.file;
  for (std::size_t at : {std::size_t{11}, 11 + 1999 * line + 50, file.size() - 26}) {
    std::string spoilt = file;
    spoilt.replace(at, 25, std::string(20, ' ') + "1.x5 ");
    EXPECT_FALSE(read_back(spoilt, team.get(), by_team)) << "value spoilt at byte " << at;
  }
  const std::size_t last_line = file.rfind('\n', file.size() - 2) + 1;
  EXPECT_FALSE(read_back(file.substr(0, last_line), team.get(), by_team));
  EXPECT_FALSE(read_back(every.file, team.get(), by_team));
  EXPECT_FALSE(read_back(every.file, nullptr, by_one));
}

class SignalIoTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  testing::FakeEnv env_;
  RunContext ctx_{env_};
};

TEST_F(SignalIoTest, PauseIsRoundedToWholeMillisecondsHalvesAwayFromZero) {
  struct Case {
    double seconds;
    std::vector<long> slept;
  };
  const Case cases[] = {
      {0.001, {1}}, {1.0, {1000}}, {0.0625, {63}}, {0.0004, {0}}, {-0.0625, {}},
  };
  for (const Case& c : cases) {
    env_.sleeps.clear();
    UTL_SLEEP(ctx_, c.seconds);
    EXPECT_EQ(env_.sleeps, c.slept) << c.seconds;
  }
}

TEST_F(SignalIoTest, DeletionSucceedsForAFileAndForNoFile) {
  testing::write_file("x.rdy", "");
  EXPECT_EQ(PLL_DELETE_FILE(ctx_, 30, "x.rdy"), 0);
  EXPECT_FALSE(std::filesystem::exists("x.rdy"));
  EXPECT_EQ(PLL_DELETE_FILE(ctx_, 30, "x.rdy"), 0);
  EXPECT_TRUE(env_.sleeps.empty());
}

TEST_F(SignalIoTest, WrittenFileAppearsWholeUnderItsNameAndReplacesAnOldOne) {
  testing::write_file("vdispar.rdy", "old and longer\n");
  ASSERT_EQ(write_temporary(ctx_, "v_temp.rdy", "new\n"), TempWrite::kDone);
  EXPECT_TRUE(rename_into_place(ctx_, "v_temp.rdy", "vdispar.rdy"));
  EXPECT_EQ(testing::read_file("vdispar.rdy"), "new\n");
  EXPECT_FALSE(std::filesystem::exists("v_temp.rdy"));
  // A directory that is not there: the open fails after its attempts.
  env_.sleeps.clear();
  EXPECT_EQ(write_temporary(ctx_, "missing/v_temp.rdy", "x\n", 3), TempWrite::kNotOpened);
  EXPECT_EQ(env_.sleeps.size(), 2u);
}

TEST_F(SignalIoTest, FailureReportKeepsTheStartOfALongMessageOnItsOneLine) {
  const std::string message = "Error: " + std::string(5 << 20, 'x') + "\nsecond line";
  const std::string line = failure_report_line("Error in subroutine X  ", message);
  EXPECT_EQ(line.size(), kSignalLineLength);
  EXPECT_EQ(line.substr(0, 32), " Error in subroutine X  Error: x");
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // A short one as it stands, its line end a blank.
  EXPECT_EQ(failure_report_line("", "two\nlines"), "   two lines");

  // Read back: the first line only, cut to its length, even from a report
  // of another writer with a line of megabytes.
  testing::write_file("vrunfail.fin", " " + message + "\n");
  std::string read;
  ASSERT_TRUE(read_failure_report(ctx_, "vrunfail.fin", read, 3));
  EXPECT_EQ(read, (" " + message).substr(0, kSignalLineLength));
  EXPECT_TRUE(env_.sleeps.empty());
  // Empty and never finished: read again after pauses, then given up.
  testing::write_file("vrunfail.fin", "");
  EXPECT_FALSE(read_failure_report(ctx_, "vrunfail.fin", read, 3));
  EXPECT_EQ(env_.sleeps, (std::vector<long>{50, 50}));
}

TEST_F(SignalIoTest, OnlyNamesInsideTheRunnerDirectoryStayInIt) {
  struct Case {
    const char* name;
    bool inside;
  };
  const Case cases[] = {
      {"m.in", true},          {"sub/m.in", true},        {"..m.in", true},
      {"a..b/m.in", true},     {"/etc/m.in", false},      {"../m.in", false},
      {"sub/../../m", false},  {"sub/..", false},         {"\\\\host\\m", false},
      {"C:m.in", false},       {"sub\\..\\..\\m", false},
  };
  for (const Case& c : cases) EXPECT_EQ(stays_in_directory(c.name), c.inside) << c.name;
}

}  // namespace
}  // namespace kalvorin
