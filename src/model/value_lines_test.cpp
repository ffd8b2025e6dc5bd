// Stretches of "l1 !name!" lines: every number form, the first failure in
// file order, and the lines that continue after a stretch, each on one
// thread and on teams of several.
#include "model/value_lines.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/stop.h"
#include "model/extraction.h"
#include "model/instruction_set.h"
#include "model/model_interface.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::write_file;

constexpr unsigned kThreads[] = {1, 2, 3, 7};

struct Extracted {
  int ifail = -1;
  std::vector<double> values;
  std::string error;
  std::string instruction;
};

class ValueLinesTest : public testing::ContextTest {
 protected:
  // Names o1 .. oN, each read by its own value line; MORE instruction lines
  // (after the header) replace them when given.
  void install(int count, const std::string& more = "") {
    names.clear();
    std::string instructions = "vif ~\n";
    for (int k = 1; k <= count; ++k) {
      names.push_back("o" + std::to_string(k));
      if (more.empty()) instructions += "l1 !o" + std::to_string(k) + "!\n";
    }
    write_file("ins.txt", instructions + more);
    mio = ModelInterfaceTable{};
    ASSERT_TRUE(install_model_output_files(mio, {"out.txt"}, {"ins.txt"}, {"0"}));
    int ifail = 0;
    MIO_INI_INSTRUCT1(ctx, mio, ifail);
    ASSERT_EQ(ifail, 0) << ctx.ERROR_TEXT;
    MIO_INI_INSTRUCTALLOC(ctx, mio, count, ifail);
    MIO_INI_INSTRUCTSTORE(ctx, mio, ifail, 1, {"OBS"});
    ASSERT_EQ(ifail, 0) << ctx.ERROR_TEXT;
  }

  Extracted extract(unsigned threads) {
    ModelRunSetup setup;
    setup.observation_names = names;
    setup.read_category = {true};
    setup.extraction_threads = threads;
    Extracted r;
    r.values.assign(names.size(), -999.0);
    ctx.ERROR_TEXT.clear();
    r.ifail = MIO_EXT(ctx, mio, setup, r.values, r.instruction);
    r.error = ctx.ERROR_TEXT;
    return r;
  }

  testing::TempDir dir;
  ModelInterfaceTable mio;
  std::vector<std::string> names;
};

// The values of the forms a value line may hold, and how they read.
struct Form {
  const char* line;
  double value;
};
const std::vector<Form>& forms() {
  static const std::vector<Form> table = {
      {"1", 1.0},
      {"-1.5", -1.5},
      {"+.5", 0.5},
      {"7.", 7.0},
      {"1.5E+07", 1.5e7},
      {"1.5d-3", 1.5e-3},
      {"-2.5D2", -250.0},
      {"-0", -0.0},
      {"   42", 42.0},
      {"7 and words after it", 7.0},
      {"3.25   ", 3.25},
      {"\t3.25", 3.25},         // a tab before the word
      {"  \t -8 x", -8.0},       // blanks and a tab before it
      {"2.5\tx", 2.5},          // a tab ends the word
      {"6.75 \tx\t", 6.75},     // tabs after the word
      {"1.5350000000000001", 1.5350000000000001},
      {"0.30000000000000004", 0.30000000000000004},
      {"123456789012345678901234", 1.2345678901234569e23},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  return table;
}

// Every form, over and over, reads the same on one thread and on a team,
// from a file larger than one block of the unit (so lines straddle its
// refills) with padding that makes the lines long.
TEST_F(ValueLinesTest, EveryFormReadsTheSameOnOneThreadAndOnATeam) {
  const int count = 70000;
  install(count);
  std::string output;
  for (int k = 0; k < count; ++k) {
    // Every fifth line ends in CR LF, which reads as LF alone.
    output += forms()[k % forms().size()].line;
    if (k % 3 == 0) output += "                        padding of the line";
    output += k % 5 == 0 ? "\r\n" : "\n";
  }
  write_file("out.txt", output);
  ASSERT_GT(output.size(), std::size_t{1} << 20);
  for (unsigned threads : kThreads) {
    SCOPED_TRACE(threads);
    const Extracted r = extract(threads);
    ASSERT_EQ(r.ifail, 0) << r.error;
    for (int k = 0; k < count; ++k) {
      const Form& form = forms()[k % forms().size()];
      ASSERT_EQ(std::bit_cast<std::uint64_t>(r.values[k]), std::bit_cast<std::uint64_t>(form.value))
          << "line " << k + 1 << ": \"" << form.line << "\"";
    }
  }
}

// A fault on a line: the line left blank, a word that is no number, or the
// file ending before it.
enum class Fault { kBlank, kNoNumber, kEnd };

// With faults anywhere (the first line, the boundaries of the members'
// shares, the last line, several at once), the first in the file is the
// one reported, with its message and instruction, and every value before
// it is stored and none after it.
TEST_F(ValueLinesTest, TheFirstFaultInTheFileIsReported) {
  const int count = 2100;  // shares of 700 on a team of 3
  install(count);
  struct Case {
    std::vector<std::pair<int, Fault>> faults;  // line (from 1) and fault
    int reported;                                // line of the message
    std::string error;                           // after the header
  };
  const std::string find = " cannot find extract-value \"o";
  const std::string read = " cannot read extract-value \"o";
  const std::vector<Case> cases = {
      {{{1, Fault::kBlank}}, 1, find + "1\" on line 1 of model output file out.txt."},
      {{{701, Fault::kNoNumber}}, 701, read + "701\" from line 701 of model output file out.txt."},
      {{{700, Fault::kNoNumber}}, 700, read + "700\" from line 700 of model output file out.txt."},
      {{{2100, Fault::kBlank}}, 2100, find + "2100\" on line 2100 of model output file out.txt."},
      {{{1401, Fault::kEnd}}, 1401, " unexpected end to model output file out.txt."},
      {{{1500, Fault::kBlank}, {300, Fault::kNoNumber}}, 300,
       read + "300\" from line 300 of model output file out.txt."},
      {{{1200, Fault::kNoNumber}, {1300, Fault::kEnd}}, 1200,
       read + "1200\" from line 1200 of model output file out.txt."},
      {{{1800, Fault::kNoNumber}, {1799, Fault::kBlank}}, 1799,
       find + "1799\" on line 1799 of model output file out.txt."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    for (int k = 1; k <= count; ++k) lines.push_back(std::to_string(k) + ".5");
    for (const auto& [line, fault] : c.faults) {
      if (fault == Fault::kBlank) lines[line - 1] = "   ";
      if (fault == Fault::kNoNumber) lines[line - 1] = "1.5x";
      if (fault == Fault::kEnd) lines.resize(static_cast<std::size_t>(line - 1));
    }
    std::string output;
    for (const std::string& line : lines) output += line + "\n";
    write_file("out.txt", output);
    for (unsigned threads : kThreads) {
      SCOPED_TRACE("fault reported on line " + std::to_string(c.reported) + ", " +
                   std::to_string(threads) + " thread(s)");
      const Extracted r = extract(threads);
      ASSERT_EQ(r.ifail, 1);
      EXPECT_EQ(r.error, "Error reading model output file(s):" + c.error);
      EXPECT_EQ(r.instruction, "l1 !o" + std::to_string(c.reported) + "!");
      for (int k = 1; k <= count; ++k) {
        const double stored = k < c.reported ? k + 0.5 : -999.0;
        ASSERT_EQ(r.values[k - 1], stored) << "value " << k;
      }
    }
  }
}

// A line too long to be text stops the run, but not before a fault of a
// line ahead of it has been reported.
TEST_F(ValueLinesTest, ALineTooLongStopsOnlyWhenNothingFailedBeforeIt) {
  install(4);
  const std::string too_long(kMaxLineBytes + 10, '1');
  for (unsigned threads : kThreads) {
    SCOPED_TRACE(threads);
    write_file("out.txt", "1\nx\n" + too_long + "\n4\n");
    const Extracted r = extract(threads);
    EXPECT_EQ(r.error, "Error reading model output file(s): cannot read extract-value \"o2\" from "
                       "line 2 of model output file out.txt.");
    write_file("out.txt", "1\n2\n" + too_long + "\n4\n");
    EXPECT_THROW(extract(threads), StopRequest);
  }
}

// After a stretch, its last line stays the current line for the items
// that continue it (tabs expanded there, the position after the value),
// and other items and a second stretch take over where it ended.
TEST_F(ValueLinesTest, ItemsAfterAStretchContinueWhereItEnded) {
  const std::string instructions =
      "l1 !o1!\nl1 !o2!\n& t10 !o3!\n~M~ !o4!\nl1 !o5!\nl1 !o6!\n& !o7!\nl2 [o8]1:3\n";
  install(8, instructions);
  write_file("out.txt", "1\n2\t\t 3\nno\nM 4\n5\n6 7\nx\n888\n");
  for (unsigned threads : kThreads) {
    SCOPED_TRACE(threads);
    const Extracted r = extract(threads);
    ASSERT_EQ(r.ifail, 0) << r.error;
    EXPECT_EQ(r.values, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 888}));
  }
}

// The word of one line on its own, as the item reads it at the start of a
// line: where it ends (the column the item leaves), or why it does not read.
TEST(ValueLineTest, EachLineGivesItsWordAndWhereItEnds) {
  struct Case {
    const char* line;
    ValueLineOutcome outcome;
    double value;
    int end;
  };
  const Case cases[] = {
      {"12.5", ValueLineOutcome::kRead, 12.5, 4},
      {"  12.5  more", ValueLineOutcome::kRead, 12.5, 6},
      {"\t1", ValueLineOutcome::kRead, 1, 9},      // the tab is 8 blanks
      {"ab\t1", ValueLineOutcome::kUnreadable, 0, 2},
      {"1\t2", ValueLineOutcome::kRead, 1, 1},
      {"x1\t", ValueLineOutcome::kUnreadable, 0, 2},
      {"", ValueLineOutcome::kNotFound, 0, 0},
      {"    ", ValueLineOutcome::kNotFound, 0, 0},
      {" \t \t", ValueLineOutcome::kNotFound, 0, 0},
  };
  std::string scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ValueLineResult result = read_value_line(c.line, scratch);
    EXPECT_EQ(result.outcome, c.outcome);
    if (c.outcome == ValueLineOutcome::kNotFound) continue;
    EXPECT_EQ(result.end, c.end);
    if (c.outcome == ValueLineOutcome::kRead) {
      EXPECT_EQ(result.value, c.value);
    }
  }
}

}  // namespace
}  // namespace kalvorin
