// Instruction items one by one on small model output fixtures, their
// messages, and the first-call compilation.
#include "model/extraction.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/run_settings.h"
#include "base/stop.h"
#include "fake_env.h"
#include "model/instruction_set.h"
#include "model/model_interface.h"
#include "platform/console.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::write_file;

// Holds what one MIO_EXT call gave back, so that a test can compare several calls. The initial
// ifail of -1 is neither the 0 of success nor the 1 of failure.
struct Result {
  int ifail = -1;
  std::vector<double> values;
  std::string error;
  std::string instruction;
};

// A test calls add_file() for each pair of files, then store() once, then extract() as often as it
// needs. The stored and the compiled instructions both live in model_interface, so repeated
// extract() calls run on the same set, while start_again() separates the cases of one test.
class ExtractionTest : public testing::ContextTest {
 protected:
  // A fresh context and an empty model-interface description.
  void start_again() {
    renew_context();
    // add_file() only appends, so without this the next case would also carry the files of the
    // cases before it.
    model_interface = ModelInterfaceTable{};
  }

  // MODOUTFILE, INSTRUCTIONFILE and CATEGORY are parallel lists: entry i of each describes the
  // same pair of files, so the three must grow together.
  void add_file(const std::string& instructions, const std::string& output,
                const std::string& ins = "ins.txt", const std::string& out = "out.txt",
                const std::string& category = "0") {
    write_file(ins, instructions);
    // An empty output means that no output file is written, not that an empty one is. A file left
    // by an earlier case under the same name stays in place.
    if (!output.empty()) write_file(out, output);
    ModelInterfaceTable& mio = model_interface;
    mio.MODOUTFILE.push_back(out);
    mio.INSTRUCTIONFILE.push_back(ins);
    mio.CATEGORY.push_back(category);
  }

  // Both passes and the allocation; the first failing flag, or 0.
  int store() {
    // Each step needs the results of the one before: the first pass measures the files, the
    // allocation makes room, and the last pass fills it. A failure therefore ends the sequence at
    // once.
    int ifail = 0;
    MIO_INI_INSTRUCT1(ctx, model_interface, ifail);
    if (ifail) return ifail;
    // The number of names goes in here, so a test that changes names must do so before store().
    MIO_INI_INSTRUCTALLOC(ctx, model_interface, static_cast<int>(names.size()),
                          ifail);
    if (ifail) return ifail;
    MIO_INI_INSTRUCTSTORE(ctx, model_interface, ifail, 1, {"OBS"});
    return ifail;
  }

  // The extraction's part of a run set-up: NAMES, one category read, listed on IOUT.
  ModelRunSetup setup() const {
    ModelRunSetup s;
    s.observation_names = names;
    // There is one flag because store() passes a single category, "OBS"; the two lists have to
    // stay the same length.
    s.read_category = {true};
    s.extraction_unit = IOUT;
    return s;
  }

  Result extract() {
    Result r;
    // MIO_EXT expects as many values as there are names. The filler -999 makes a value that the
    // call never wrote stand out in a comparison.
    r.values.assign(names.size(), -999.0);
    // Cleared first, so that r.error can hold only text set by this call and not a message from an
    // earlier one.
    ctx.ERROR_TEXT.clear();
    r.ifail = MIO_EXT(ctx, model_interface, setup(), r.values, r.instruction);
    r.error = ctx.ERROR_TEXT;
    return r;
  }

  // Stored lines of the instruction set.
  std::vector<std::string> stored_lines() const {
    // The lines lie end to end in text without separators, and line_start gives the 1-based
    // position of each first character. A line ends just before the next one starts, the last at
    // the end of text.
    const InstructionSet& set = model_interface.instructions;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < set.line_start.size(); ++i) {
      // With starts 1 and 4 and 14 characters of text, the first line ends at 3 and gives
      // substr(0, 3); the second ends at 14 and gives substr(3, 11).
      std::size_t end = i + 1 < set.line_start.size() ? set.line_start[i + 1] - 1 : set.text.size();
      lines.push_back(set.text.substr(set.line_start[i] - 1, end - set.line_start[i] + 1));
    }
    return lines;
  }

  testing::TempDir dir;
  // Carries the compiled set from one extract() to the next; replacing it forces a new store() and
  // a new compilation.
  ModelInterfaceTable model_interface;
  // The position of a name here is the position of its value in Result::values. Instructions find
  // names whatever their case, so !a! fills entry 0.
  std::vector<std::string> names = {"A", "B"};
};

TEST_F(ExtractionTest, EachItemFindsItsValue) {
  // One instruction set, the output it reads and the values that A and B must receive.
  struct Case {
    const char* what;
    std::string instructions;  // after the header "vif ~"
    std::string output;
    double a;
    double b;
  };
  // Columns count from 1. In the tab case, column 10 falls inside "99.5", which fills columns 9 to
  // 12, so the next word starts at ".5" and gives 0.5; t14 stands on the 7, so !b! takes the 8. In
  // the semi-fixed case, (a)4:5 covers only "23" of "123.5" and grows both ways to the full
  // number. In the tab expansion case, the text after "x" moves to column 9 and the 7 to column
  // 17.
  const std::vector<Case> cases = {
      {"line advances; 0 and 1 read the next line", "l3 !a!\nl0 !b!\n", "x\nx\n1.5\n2.5\n", 1.5,
       2.5},
      {"dummies in any case", "l1 !dum! !DuM! !a! !b!\n", "x y 3 4\n", 3, 4},
      {"primary marker searches from the next line", "~TOTAL~ !a!\n~TOTAL~ !b!\n",
       "TOTAL 1\nno\nTOTAL 2\n", 1, 2},
      {"secondary marker after the current position", "~X~ ~=~ !a! ~=~ !b!\n", "=X = 5 = 6\n", 5,
       6},
      {"markers found past partial matches, up to the line's end", "~head~ !a! ~hd~\n~ab~ !b!\n",
       "h he hea head 3 hhd\na aab 4\n", 3, 4},
      {"whitespace", "l1 w w !a! w !b!\n", "1  2 3 4\n", 3, 4},
      {"tab: the next word starting after the column", "l1 t10 !a! t14 !b!\n", "xxxxxxxx99.5 7 8\n",
       0.5, 8},
      {"fixed columns", "l1 [a]3:5 [B]6:9\n", "ab1.5  -2.\n", 1.5, -2},
      {"semi-fixed grows to the whole number", "l1 (a)4:5 (b)12:20\n", "  123.5  x  7.25\n", 123.5,
       7.25},
      {"semi-fixed from a blank first column", "l1 (a)1:3 (b)7:8\n", " 42   1.E2\n", 42, 100},
      {"continuation keeps line and position", "~A~\n& !a!\n& ~B~ !b!\n", "A 9 B 8\n", 9, 8},
      {"tabs expand to 8-column stops", "l1 [a]9:11 [b]17:17\n", "x\t1.5\t7\n", 1.5, 7},
      {"number directly followed by the next marker", "l1 !a! ~,~ !b!\n", "12.5,7\n", 12.5, 7},
      {"secondary marker retries the primary on later lines", "~A~ ~B~ !a!\nl1 !b!\n",
       "A\nA x\nA B 4\n5\n", 4, 5},
      {"exponents with D and blanks inside fixed fields", "l1 [a]1:6 [b]7:12\n", "1.5D2  -3 e1\n",
       150, -30},
      {"signed exponents after E or D, blanks inside", "l1 !a! [b]8:17\n", "1.5E-03 -2.5d+ 01\n",
       0.0015, -25},
      {"a negative line advance reads the next line; t0 stays at the start", "l-1 t0 !a!\nl1 !b!\n",
       "7\n8\n", 7, 8},
      {"a line advance later on a line runs as written", "l1 !a! l2 !b!\n", "1\nx\n2\n", 1, 2},
      {"words longer than 8 characters, the last at the line's end", "l1 !dum! !a! !b!\n",
       "abcdefghijklmnopq 1234567.125 -98765432.5\n", 1234567.125, -98765432.5},
      {"a blank right after 8 characters, and words of 7 and 9", "l1 !a! !dum! !b!\n",
       "12345678 1234567 123456789\n", 12345678, 123456789},
      {"a second line advance on a line runs as written", "l1 l2 !a!\nl1 !b!\n", "x\nx\n1\n2\n", 1,
       2},
  };
  for (const Case& c : cases) {
    start_again();
    add_file("vif ~\n" + c.instructions, c.output);
    // Stops the test if storing fails, because extract() needs a completely stored set.
    ASSERT_EQ(store(), 0) << c.what << ": " << ctx.ERROR_TEXT;
    // The first call compiles the set, the second runs the compiled items.
    for (int call = 1; call <= 2; ++call) {
      // Both calls read the output file from its start, so the second must give the same values;
      // no position in the file may survive a call.
      Result r = extract();
      ASSERT_EQ(r.ifail, 0) << c.what << " (call " << call << "): " << r.error << " ["
                            << r.instruction << "]";
      // The comparison allows a few units in the last place, since decimals such as 0.0015 have no
      // exact binary form.
      EXPECT_DOUBLE_EQ(r.values[0], c.a) << c.what << " (call " << call << ")";
      EXPECT_DOUBLE_EQ(r.values[1], c.b) << c.what << " (call " << call << ")";
    }
  }
}

TEST_F(ExtractionTest, BadInstructionsAndOutputsGiveTheirMessages) {
  // One faulty instruction set or output file, with the message and the instruction line that must
  // come back.
  struct Case {
    std::string instructions;
    std::string output;
    std::string error;        // after "Error reading model output file(s):"
    std::string instruction;  // returned with the failure
  };
  // A message's leading blank belongs to the expected text: the one for bad column ranges follows
  // the colon directly, the others after a blank. "Cannot find" means that the line ends or the
  // field is blank, as for [b]3:4 on a blank stretch; "cannot read" means that text is there but
  // is no usable number, such as 2x, NaN or the overflowing 1e999. Columns 100000:200000 are valid
  // but lie past the line, whereas 99999999999 is not accepted as a column at all.
  const std::vector<Case> cases = {
      {"l5 !a!\nl1 !b!\n", "1\n", " unexpected end to model output file out.txt.", "l5 !a!"},
      {"~Q~ !a!\nl1 !b!\n", "1\n2\n", " unexpected end to model output file out.txt.", "~Q~ !a!"},
      {"l1 !a! ~Z~ !b!\n", "1 2\n",
       " unable to find secondary marker on line 1 of model output file out.txt.",
       "l1 !a! ~Z~ !b!"},
      {"l2 !a! w !b!\n", "x\n1\n",
       " unable to find requested whitespace, or whitespace precedes end of line at line 2 of "
       "model "
       "output file out.txt.",
       "l2 !a! w !b!"},
      {"l1 !a! t1 !b!\n", "1.5 2\n",
       " backwards move to tab position not allowed on line 1 of model output file out.txt.",
       "l1 !a! t1 !b!"},
      {"l1 t20 !a! !b!\n", "1.5\n",
       " tab position beyond end of line at line 1 of model output file out.txt.",
       "l1 t20 !a! !b!"},
      {"l1 !a! !b!\n", "1\n",
       " cannot find extract-value \"b\" on line 1 of model output file out.txt.", "l1 !a! !b!"},
      {"l1 !a! !dum! !b!\n", "1\n",
       " cannot find extract-value \"dum\" on line 1 of model output file out.txt.",
       "l1 !a! !dum! !b!"},
      {"l1 !a! !b!\n", "1 2x\n",
       " cannot read extract-value \"b\" from line 1 of model output file out.txt.", "l1 !a! !b!"},
      {"l1 !a! [b]5:7\n", "1\n",
       " cannot find extract-value \"b\" on line 1 of model output file out.txt.", "l1 !a! [b]5:7"},
      {"l1 !a! [b]3:4\n", "1      \n",
       " cannot find extract-value \"b\" on line 1 of model output file out.txt.", "l1 !a! [b]3:4"},
      {"l1 [a5:7 !b!\n", "1\n", " missing \"]\" or \")\" character in instruction.",
       "l1 [a5:7 !b!"},
      {"l1 [a]x:7 !b!\n", "1\n",
       "cannot interpret user-supplied instruction for reading model output file.",
       "l1 [a]x:7 !b!"},
      {"l1 q !a! !b!\n", "1\n",
       " cannot interpret user-supplied instruction for reading model output file.",
       "l1 q !a! !b!"},
      {"lx !a! !b!\n", "1\n", " cannot read line advance item from user-supplied instruction.",
       "lx !a! !b!"},
      {"l1 t !a! !b!\n", "1\n", " cannot read tab position from user-supplied instruction.",
       "l1 t !a! !b!"},
      {"& l1 !a! !b!\n", "1\n",
       " first instruction line in instruction file cannot start with continuation character.",
       "& l1 !a! !b!"},
      {"l1 !a! & !b!\n", "1\n",
       " if present, continuation character must be first instruction on an instruction line.",
       "l1 !a! & !b!"},
      {"l1 !a! !zz!\n", "1 2\n",
       " extract-value name \"zz\" from user-supplied instruction set is not cited in main program "
       "input file.",
       "l1 !a! !zz!"},
      {"l1 !a!\n", "1\n",
       " extract-value \"B\" not referenced in the user-supplied instruction set.", ""},
      {"l1 !A! !b!\nl1 !a!\n", "1 2\n3\n",
       " extract-value \"a\" is extracted more than once by the instruction set (instruction file "
       "ins.txt).",
       "l1 !a!"},
      // Text that is not a number, including exponents without E or D.
      {"l1 !a! !b!\n", "1 2023-05\n",
       " cannot read extract-value \"b\" from line 1 of model output file out.txt.", "l1 !a! !b!"},
      {"l1 [a]1:3 !b!\n", "1+2 2\n",
       " cannot read extract-value \"a\" from line 1 of model output file out.txt.",
       "l1 [a]1:3 !b!"},
      {"l1 (a)1:1 !b!\n", "1.5Q3 2\n",
       " cannot read extract-value \"a\" from line 1 of model output file out.txt.",
       "l1 (a)1:1 !b!"},
      {"l1 !a! !b!\n", "1 1.5.3\n",
       " cannot read extract-value \"b\" from line 1 of model output file out.txt.", "l1 !a! !b!"},
      {"l1 !a! !b!\n", "1 NaN\n",
       " cannot read extract-value \"b\" from line 1 of model output file out.txt.", "l1 !a! !b!"},
      {"l1 !a! !b!\n", "1 1e999\n",
       " cannot read extract-value \"b\" from line 1 of model output file out.txt.", "l1 !a! !b!"},
      // Broken items: columns out of order or not columns, markers and
      // names never closed, huge numbers.
      {"l1 [a]5:3 !b!\n", "123456 2\n",
       "cannot interpret user-supplied instruction for reading model output file.",
       "l1 [a]5:3 !b!"},
      {"l1 (a)0:3 !b!\n", "123456 2\n",
       "cannot interpret user-supplied instruction for reading model output file.",
       "l1 (a)0:3 !b!"},
      {"l1 [a]1:99999999999 !b!\n", "1 2\n",
       "cannot interpret user-supplied instruction for reading model output file.",
       "l1 [a]1:99999999999 !b!"},
      {"l1 [a]1: !b!\n", "1 2\n",
       "cannot interpret user-supplied instruction for reading model output file.", "l1 [a]1: !b!"},
      {"l1 [a]100000:200000 !b!\n", "1 2\n",
       " cannot find extract-value \"a\" on line 1 of model output file out.txt.",
       "l1 [a]100000:200000 !b!"},
      {"l1 t2147483647 !a! !b!\n", "1 2\n",
       " tab position beyond end of line at line 1 of model output file out.txt.",
       "l1 t2147483647 !a! !b!"},
      {"l99999999999 !a! !b!\n", "1 2\n",
       " cannot read line advance item from user-supplied instruction.", "l99999999999 !a! !b!"},
      {"~abc !a! !b!\n", "abc 1 2\n",
       " cannot interpret user-supplied instruction for reading model output file.",
       "~abc !a! !b!"},
      {"l1 !a! ~\n", "1 2\n",
       " cannot interpret user-supplied instruction for reading model output file.", "l1 !a! ~"},
      {"l1 !a !b!\n", "1 2\n",
       " cannot interpret user-supplied instruction for reading model output file.", "l1 !a !b!"},
      {"l1 !! !a! !b!\n", "1 2\n",
       " cannot interpret user-supplied instruction for reading model output file.",
       "l1 !! !a! !b!"},
      {"l1 !a! !b!\n\x02"
       "1\n",
       "1 2\n", " cannot interpret user-supplied instruction for reading model output file.",
       "\x02"
       "1"},
      // Model output files that end early.
      {"l1 !a! !b!\n", "\n",
       " cannot find extract-value \"a\" on line 1 of model output file out.txt.", "l1 !a! !b!"},
      {"l1 !a!\nl1 !b!\n", "1", " unexpected end to model output file out.txt.", "l1 !b!"},
      {"l2 !a! !b!\n", " ", " unexpected end to model output file out.txt.", "l2 !a! !b!"},
      // An instruction file with only its header extracts nothing.
      {"", "1 2\n", " extract-value \"A\" not referenced in the user-supplied instruction set.",
       ""},
  };
  for (const Case& c : cases) {
    start_again();
    add_file("vif ~\n" + c.instructions, c.output);
    // Storing must succeed even for broken items, because their syntax and names are checked only
    // when the set is first executed.
    ASSERT_EQ(store(), 0) << c.instructions << ctx.ERROR_TEXT;
    Result r = extract();
    EXPECT_EQ(r.ifail, 1) << c.instructions;
    EXPECT_EQ(r.error, "Error reading model output file(s):" + c.error) << c.instructions;
    // The instruction is blank where the failure belongs to no single line, as for a name that the
    // whole set never mentions.
    EXPECT_EQ(r.instruction, c.instruction) << c.instructions;
  }
}

TEST_F(ExtractionTest, LaterCallsRunTheCompiledSetOnNewOutput) {
  // In the stored text three characters for the file's header come before this line, so offsets 4
  // to 6 hold "R~ ", the end of the primary marker. Replacing them with three other characters
  // keeps all line starts valid.
  add_file("vif ~\n~R~ !a! ~=~ !b!\n", "R 1 = 2\n");
  ASSERT_EQ(store(), 0) << ctx.ERROR_TEXT;
  // This call compiles the set; it has to succeed, or the next call would compile again from the
  // garbled text.
  ASSERT_EQ(extract().ifail, 0);
  // The instructions themselves are no longer read: garbling the stored
  // text changes nothing.
  model_interface.instructions.text.replace(4, 3, "xyz");
  // The marker moves to the second line, so the search has to run afresh on the new file instead
  // of reusing the earlier position.
  write_file("out.txt", "junk\nR 10 = 20\n");
  Result r = extract();
  ASSERT_EQ(r.ifail, 0) << r.error;
  EXPECT_EQ(r.values, (std::vector<double>{10, 20}));
}

TEST_F(ExtractionTest, ExtractionsAreListedFromVerbose4) {
  // The two values cover both forms of G12.5: 1.5 is printed in fixed form with four trailing
  // blanks, while -0.000123 is below 0.1 and gets an exponent.
  add_file("vif ~\nl1 !a! !b!\n", "1.5 -0.000123\n");
  ASSERT_EQ(store(), 0) << ctx.ERROR_TEXT;
  // The listing needs a value above 3, so 4 is the smallest that turns it on.
  ctx.VERBOSE = 4;
  // Must exist before extract() runs, because it collects what that call writes.
  testing::CapturedOutput out(ctx.units);
  ASSERT_EQ(extract().ifail, 0);
  // Values in G12.5 from column 30.
  EXPECT_EQ(out.text(),
            "\n"
            "  Extractions are printed because Verbose is > 3\n"
            "  \"Extracted Item Name\"     \"Extracted Value\"\n"
            "  A                            1.5000    \n"
            "  B                          -0.12300E-03\n"
            "\n");
}

TEST_F(ExtractionTest, FilesAreReadInListOrderWithTheirOwnDelimiters) {
  // The delimiter encloses the marker "A=", so the equals sign is part of the searched text and
  // the value starts after it.
  add_file("vif ~\n~A=~ !a!\n", "A= 1\n", "a.ins", "a.out", "OBS");
  // The header is accepted in capitals and with several blanks before its delimiter, and the
  // category in lower case.
  add_file("VIF    %\n%B=% !b!\n", "B= 2\n", "b.ins", "b.out", "obs");
  ASSERT_EQ(store(), 0) << ctx.ERROR_TEXT;
  // Each instruction file keeps its own delimiter, in list order; with a single shared one, %B=%
  // would not be recognised as a marker.
  EXPECT_EQ(model_interface.marker_delimiter, (std::vector<char>{'~', '%'}));
  Result r = extract();
  ASSERT_EQ(r.ifail, 0) << r.error;
  EXPECT_EQ(r.values, (std::vector<double>{1, 2}));
  EXPECT_FALSE(ctx.units.is_open(11));
}

TEST_F(ExtractionTest, MissingModelOutputFileIsRetriedThenReported) {
  // The empty output leaves out.txt missing, while storing still works because it needs only the
  // instruction file.
  add_file("vif ~\nl1 !a! !b!\n", "");
  ASSERT_EQ(store(), 0) << ctx.ERROR_TEXT;
  testing::FakeEnv fake;
  ctx.set_env(fake);
  Result r = extract();
  EXPECT_EQ(r.ifail, 1);
  EXPECT_EQ(r.error, "Error reading model output file(s): cannot open model output file out.txt.");
  EXPECT_EQ(r.instruction, "");
  // The retries pause for about 0.2 s in all, on the test's clock.
  EXPECT_NEAR(fake.slept_seconds(), 0.2, 0.05);

  // A file that appears while the open is being retried is read.
  fake.sleeps.clear();
  // The file appears during the second pause, so the next attempt opens it and no third pause
  // follows.
  fake.on_sleep = [&fake] {
    if (fake.sleeps.size() == 2) write_file("out.txt", "1 2\n");
  };
  r = extract();
  EXPECT_EQ(r.ifail, 0) << r.error;
  EXPECT_EQ(r.values, (std::vector<double>{1, 2}));
  EXPECT_EQ(fake.sleeps.size(), 2u);
}

TEST_F(ExtractionTest, InstructionFilesAreTranslatedAndMeasured) {
  // The three numbers are lines to skip, the column to read and the number of names. Skipping 2
  // becomes l0000000002, and column 3 becomes two !dum! items before each name. A comma may
  // separate the numbers, and words after a name are dropped.
  add_file("vif ~\nstandardfile 2, 3 2\na\nb extra words\n", "h1\nh2\nx y 1\nx y 2\n");
  // In the line without a marker the leading tab goes and the two inner tabs become one blank. The
  // line with a marker keeps all its blanks, since those inside the marker are part of the text to
  // search for.
  add_file("vif ~\n\tl1\t\t[a]1:2\n~  two  blanks~   w\n", "", "t.ins", "t.out");
  ASSERT_EQ(store(), 0) << ctx.ERROR_TEXT;
  EXPECT_EQ(stored_lines(),
            (std::vector<std::string>{"\x02"
                                      "1 ",
                                      "l0000000002", "l1 !dum! !dum! !a!", "l1 !dum! !dum! !b!",
                                      "\x02"
                                      "1 ",
                                      "l1 [a]1:2", "~  two  blanks~   w"}));
  const ModelInterfaceCounts dims = MIO_INI_DIMS(model_interface);
  // The terms are the lengths of the stored lines above in the same order, 81 characters in all,
  // including 3 for each file's header line.
  EXPECT_EQ(dims.NINSTCHARS, 3 + 11 + 18 + 18 + 3 + 9 + 19);
  EXPECT_EQ(dims.NINSTLINES, 7);
  // Counts l0000000002 and the three l1 items; the header lines and the line that starts with a
  // marker add nothing.
  EXPECT_EQ(dims.NLINEADV, 4);
  EXPECT_EQ(dims.NMODOUT, 2);
}

TEST_F(ExtractionTest, StandardFileExtractsItsColumn) {
  // Skips one line and takes the second column for two names, so the first word of each data line
  // is passed over as a dummy.
  add_file("vif ~\nSTANDARDFILE 1 2 2\nA\nB\n", "header\n1 10\n2 20\n");
  ASSERT_EQ(store(), 0) << ctx.ERROR_TEXT;
  Result r = extract();
  ASSERT_EQ(r.ifail, 0) << r.error;
  EXPECT_EQ(r.values, (std::vector<double>{10, 20}));
}

TEST_F(ExtractionTest, BadInstructionFilesFailTheFirstPass) {
  struct Case {
    std::string contents;
    std::string error;
  };
  // The first three fail on the header: a wrong word, no delimiter, and no line at all. In the
  // last, a line of blanks alone counts as a blank line and is rejected.
  const std::vector<Case> cases = {
      {"vi ~\nl1 !a!\n", "Header of \"vif\" expected on first line of instruction file ins.txt."},
      {"vif\nl1 !a!\n", "Header of \"vif\" expected on first line of instruction file ins.txt."},
      {"", "Header of \"vif\" expected on first line of instruction file ins.txt."},
      {"vif ~\nl1 !a!\n   \nl1 !b!\n", ""},  // the message goes to the console only
  };
  for (const Case& c : cases) {
    start_again();
    add_file(c.contents, "1\n");
    int ifail = 0;
    MIO_INI_INSTRUCT1(ctx, model_interface, ifail);
    EXPECT_EQ(ifail, 1) << c.contents;
    EXPECT_EQ(ctx.ERROR_TEXT, c.error) << c.contents;
  }

  // The lists are filled by hand because add_file() would create the instruction file, which has
  // to be missing here. Its name contains a blank and therefore appears in quotes.
  start_again();
  model_interface.MODOUTFILE = {"out.txt"};
  model_interface.INSTRUCTIONFILE = {"my ins.txt"};
  model_interface.CATEGORY = {"0"};
  int ifail = 0;
  MIO_INI_INSTRUCT1(ctx, model_interface, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_EQ(ctx.ERROR_TEXT, "Cannot open instruction file \"my ins.txt\".");
}

TEST_F(ExtractionTest, StandardFileCountsAreChecked) {
  // Three names are announced but only two follow.
  add_file("vif ~\nstandardfile 0 1 3\na\nb\n", "");
  int ifail = 0;
  // A wrong count ends in a StopRequest instead of a set flag, so a caller that checks only ifail
  // does not see it; the message is in ERROR_TEXT by then.
  EXPECT_THROW(MIO_INI_INSTRUCT1(ctx, model_interface, ifail), StopRequest);
  EXPECT_EQ(ctx.ERROR_TEXT, "Error: Number of names read does not equal NREAD for file \"ins.txt\"");

  start_again();
  // Columns count from 1, so 0 is refused. The single name matches its count, which leaves the
  // column as the only fault.
  add_file("vif ~\nstandardfile 0 0 1\na\n", "");
  EXPECT_THROW(MIO_INI_INSTRUCT1(ctx, model_interface, ifail), StopRequest);
  EXPECT_EQ(ctx.ERROR_TEXT, "Error: READCOLUMN for STANDARDFILE < 1");
}

TEST_F(ExtractionTest, CategoriesOtherThanObservationsAreRejected) {
  // OBSERV begins with the valid name OBS, so this also shows that the category is compared as a
  // whole.
  add_file("vif ~\nl1 !a! !b!\n", "1 2\n", "ins.txt", "out.txt", "OBSERV");
  int ifail = 0;
  // The steps are called one by one to show where the check sits: the first pass accepts the
  // category and the storing pass refuses it.
  MIO_INI_INSTRUCT1(ctx, model_interface, ifail);
  ASSERT_EQ(ifail, 0);
  MIO_INI_INSTRUCTALLOC(ctx, model_interface, 2, ifail);
  MIO_INI_INSTRUCTSTORE(ctx, model_interface, ifail, 1, {"OBS"});
  EXPECT_EQ(ifail, 1);
  EXPECT_EQ(ctx.ERROR_TEXT, "Error: Model-output file \"out.txt\" has invalid CATEGORY: OBSERV");
}

TEST_F(ExtractionTest, FirstCallThatFailsLeavesNoHalfCompiledSet) {
  // The output has one line, so the first instruction succeeds and the second runs into the end of
  // the file in the middle of the compiling call.
  add_file("vif ~\nl1 !a!\nl1 !b!\n", "1\n");
  ASSERT_EQ(store(), 0) << ctx.ERROR_TEXT;
  EXPECT_EQ(extract().ifail, 1);
  // The next call checks the whole set again, names included.
  write_file("out.txt", "1\n2\n");
  Result r = extract();
  ASSERT_EQ(r.ifail, 0) << r.error;
  // Had only the first instruction been kept from the failed call, b would still hold the filler
  // -999.
  EXPECT_EQ(r.values, (std::vector<double>{1, 2}));
}

TEST_F(ExtractionTest, BadItemReportsWhenReachedOnEveryCall) {
  // The unknown name comes after a valid item on the second instruction line, and the output file
  // at first has no second line to read.
  add_file("vif ~\nl1 !a!\nl1 !b! !zz!\n", "1\n");
  ASSERT_EQ(store(), 0) << ctx.ERROR_TEXT;
  // The read that fails comes before the bad item: its message, not the item's.
  const std::string header = "Error reading model output file(s): ";
  Result r = extract();
  EXPECT_EQ(r.error, header + "unexpected end to model output file out.txt.");
  EXPECT_EQ(r.instruction, "l1 !b! !zz!");
  // Now the second line can be read and !b! succeeds, so execution gets as far as !zz!.
  write_file("out.txt", "1\n2\n");
  const std::string not_cited =
      header +
      "extract-value name \"zz\" from user-supplied instruction set is not cited in main "
      "program input file.";
  // A failed call must not let the bad item be skipped next time: both calls give the same message
  // and line.
  for (int call = 0; call < 2; ++call) {
    r = extract();
    EXPECT_EQ(r.ifail, 1);
    EXPECT_EQ(r.error, not_cited) << call;
    EXPECT_EQ(r.instruction, "l1 !b! !zz!") << call;
  }
}

TEST_F(ExtractionTest, FileNamesWithBlanksAreQuotedInEveryMessage) {
  // The blank in the name makes it bring its own quotes; the blank-line message adds another pair,
  // hence the doubled quotes expected below.
  add_file("vif ~\nl1 !a!\n\nl1 !b!\n", "", "my ins.txt");
  // Writes out earlier console text before the capture starts, so that it cannot mix with the
  // expected message.
  ctx.console.flush();
  ::testing::internal::CaptureStdout();
  int ifail = 0;
  MIO_INI_INSTRUCT1(ctx, model_interface, ifail);
  // The message may still be in the console's buffer and has to reach standard output before the
  // captured text is fetched.
  ctx.console.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " ERROR: Blank line encountered in instruction file \"\"my ins.txt\"\"\n");
  EXPECT_EQ(ifail, 1);

  start_again();
  add_file("vif ~\nstandardfile 0 1 3\na\n", "", "my ins.txt");
  EXPECT_THROW(MIO_INI_INSTRUCT1(ctx, model_interface, ifail), StopRequest);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error: Number of names read does not equal NREAD for file \"\"my ins.txt\"\"");

  start_again();
  // The output has one line and l2 asks for two, which brings up a message that names the output
  // file; it adds no quotes itself, so the name shows a single pair.
  add_file("vif ~\nl2 !a! !b!\n", "1 2\n", "ins.txt", "my out.txt");
  ASSERT_EQ(store(), 0) << ctx.ERROR_TEXT;
  EXPECT_EQ(extract().error,
            "Error reading model output file(s): unexpected end to model output file \"my "
            "out.txt\".");
}

TEST_F(ExtractionTest, HugeReadColumnIsCutAndStopsAtExtraction) {
  // Set before store(), which passes on the number of names.
  names = {"A"};
  add_file("vif ~\nstandardfile 0 1000000000 1\na\n", "1\n");
  ASSERT_EQ(store(), 0) << ctx.ERROR_TEXT;
  // The column would need 999999999 dummies before the name. The line stops at 50000 characters,
  // room for "l1" and 8333 items of " !dum!", so the name !a! never gets in.
  EXPECT_EQ(stored_lines().back().size(), 50000u);
  std::string instruction;
  std::vector<double> values(1);
  // The cut line is accepted when stored, and only its execution ends in a StopRequest, not in an
  // ifail of 1.
  EXPECT_THROW(MIO_EXT(ctx, model_interface, setup(), values, instruction), StopRequest);
}

}  // namespace
}  // namespace kalvorin
