// Template checking and model input writing on small template fixtures.
#include "model/template_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/stop.h"
#include "model/model_interface.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::read_file;
using testing::write_file;

// Fixture that runs the template code in the order the program does. use_template() writes a
// template and appends its entry, check() validates the entries and fills nw, and write() turns
// values into texts of those widths and writes the model input files. The steps share
// model_interface, names and nw, so a test that writes must check first, and each test asserts
// that the check passed before going on.
class TemplateTest : public testing::ContextTest {
 protected:
  // A fresh context and an empty model-interface description.
  void start_again() {
    renew_context();
    // Needed because use_template() appends: without a new table, the templates of the previous
    // case would be checked again along with the new one.
    model_interface = ModelInterfaceTable{};
  }

  // One template "t.tpl" writing "m.in".
  void use_template(const std::string& contents, const std::string& tpl = "t.tpl",
                    const std::string& modin = "m.in") {
    write_file(tpl, contents);
    ModelInterfaceTable& mio = model_interface;
    mio.TEMPLATEFILE.push_back(tpl);
    mio.MODINFILE.push_back(modin);
    // The three vectors run in parallel, one element per template. The blank only holds the place
    // until MIO_INI_TEMPLATE stores the delimiter read from the template's header.
    mio.parameter_delimiter.push_back(' ');
  }

  int check() {
    // Starts at a value that is neither success (0) nor failure (1), so a call that left IFAIL
    // unset would be noticed.
    int ifail = -1;
    MIO_INI_TEMPLATE(ctx, model_interface, ifail, static_cast<int>(names.size()),
                     names, nw);
    return ifail;
  }

  // Returns IFAIL. VALUES changes in place: each element becomes the number its text represents.
  // The widths come from nw, which is empty until check() has run.
  int write(std::vector<double>& values) {
    ModelRunSetup setup;
    setup.parameter_names = names;
    setup.widths = nw;
    return MIO_ADA_WRITEMODELINPUT(ctx, model_interface, setup, values);
  }

  testing::TempDir dir;
  ModelInterfaceTable model_interface;
  // Upper case, while the templates cite names in either case: #alpha# and #ALPHA# both mean
  // ALPHA. UNUSED is cited by no template, which exercises kNoTemplateWidth.
  std::vector<std::string> names = {"ALPHA", "B", "UNUSED"};
  std::vector<int> nw;
};

// A width counts both delimiters. ALPHA has spaces of 15 and 9 in the first template and 12 in the
// second, so 9 is kept; #b# gives 3. Each template may have its own delimiter.
TEST_F(TemplateTest, NarrowestSpaceOfEachParameterInEveryTemplate) {
  use_template("vtf #\nx #alpha        # y #alpha  #\n#b#\n");
  use_template("VTF $ anything after the delimiter\n$ALPHA     $\n", "u.tpl", "u.in");
  ASSERT_EQ(check(), 0) << ctx.ERROR_TEXT;
  EXPECT_EQ(nw, (std::vector<int>{9, 3, kNoTemplateWidth}));
  EXPECT_EQ(model_interface.parameter_delimiter, (std::vector<char>{'#', '$'}));
}

TEST_F(TemplateTest, MalformedTemplatesAreReportedWithFileAndLine) {
  struct Case {
    std::string contents;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "\"vtf\" header expected on first line of template file t.tpl."},
      {"vtf#\n", "\"vtf\" header expected on first line of template file t.tpl."},
      {"vtf  #\n", "\"vtf\" header expected on first line of template file t.tpl."},
      {"vtx #\n", "\"vtf\" header expected on first line of template file t.tpl."},
      {"vtf #\nok\n#alpha# #b\n",
       "Unbalanced parameter delimiters at line 3 of template file t.tpl."},
      {"vtf #\n##\n", "Parameter space less than three characters wide at line 2 of file t.tpl."},
      {"vtf #\n #   #\n", "Blank parameter space at line 2 of file t.tpl."},
      {"vtf #\n#zeta#\n",
       "Parameter \"ZETA\" cited on line 2 of template file t.tpl has not been supplied with a "
       "value."},
      {"vtf #\n# alphabetagammadelta #\n",
       "Parameter \"ALPHABETAGAM\" cited on line 2 of template file t.tpl has not been supplied "
       "with a value."},
  };
  for (const Case& c : cases) {
    start_again();
    use_template(c.contents);
    EXPECT_EQ(check(), 1) << c.contents;
    EXPECT_EQ(ctx.ERROR_TEXT, c.error) << c.contents;
  }
}

TEST_F(TemplateTest, MissingNamesAndFilesAreReported) {
  // File names that contain a blank are quoted in messages, as here; absent.tpl further down is
  // not.
  model_interface.TEMPLATEFILE = {"no such.tpl"};
  model_interface.MODINFILE = {"m.in"};
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(ctx.ERROR_TEXT, "Cannot open template file \"no such.tpl\".");

  model_interface.TEMPLATEFILE = {""};
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error in subroutine MIO_INI_TEMPLATE: names have not been installed for all template "
            "files.");
  model_interface.TEMPLATEFILE = {"t.tpl"};
  // A name of blanks counts as missing. No t.tpl exists in this test, so the result also shows
  // that both names of an entry are checked before its template is opened.
  model_interface.MODINFILE = {" "};
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error in subroutine MIO_INI_TEMPLATE: names have not been installed for all model "
            "input files.");

  // Each template is checked in turn: a file that cannot be opened is
  // reported before the blank names of a later entry.
  model_interface.TEMPLATEFILE = {"absent.tpl", ""};
  model_interface.MODINFILE = {"m.in", "n.in"};
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(ctx.ERROR_TEXT, "Cannot open template file absent.tpl.");

  // Starts at 0 so that the 1 must come from the call. NPT is tested before the templates: the
  // table still holds absent.tpl, yet the NPT message is the one reported.
  int ifail = 0;
  MIO_INI_TEMPLATE(ctx, model_interface, ifail, 0, names, nw);
  EXPECT_EQ(ifail, 1);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error in subroutine MIO_INI_TEMPLATE: value supplied for NPT is zero or negative.");
}

TEST_F(TemplateTest, ValuesAreRightAlignedInEverySpaceOfTheirParameter) {
  // ALPHA's narrowest space is 9 wide, so 123.456 is written as 123.45600
  // (the fixed form with as many decimals as fit) in both of its spaces.
  use_template(
      "vtf #\n"
      "a=#alpha        #;\tb=#b#   \n"
      "plain line, tabs\tkept   \n"
      "#ALPHA  #end\n");
  ASSERT_EQ(check(), 0) << ctx.ERROR_TEXT;
  std::vector<double> values = {123.456, 2.0, 0.5};
  ASSERT_EQ(write(values), 0) << ctx.ERROR_TEXT;
  // The text of 9 characters sits at the right of the 15-wide space, after 6 blanks. Trailing
  // blanks of a template line are dropped, while tabs inside it stay.
  EXPECT_EQ(read_file("m.in"),
            "a=      123.45600;\tb=2.0\n"
            "plain line, tabs\tkept\n"
            "123.45600end\n");
  EXPECT_DOUBLE_EQ(values[0], 123.456);
  EXPECT_DOUBLE_EQ(values[1], 2.0);
  EXPECT_EQ(model_interface.parameter_value_text[0], "123.45600");
  // In no template: width 1000, cut to the 15 characters of the protocol.
  EXPECT_EQ(model_interface.parameter_value_text[2], "5.0000000E-01");
}

// A template of more than one write block, with CR LF line ends and
// trailing blanks on some lines, over a model input file that held more.
TEST_F(TemplateTest, LargeTemplateReplacesWhatTheModelInputFileHeld) {
  std::string tpl = "vtf #\r\n";
  std::string expected;
  for (int i = 0; i < 60000; ++i) {
    const std::string n = std::to_string(i);
    // Odd lines end in blanks and CR LF, even ones in a bare LF; both must come out with a plain
    // LF and no trailing blanks.
    tpl += "line " + n + " #alpha  # end" + (i % 2 ? "   \r\n" : "\n");
    expected += "line " + n + " 1.5000000 end\n";
  }
  use_template(tpl);
  ASSERT_EQ(check(), 0) << ctx.ERROR_TEXT;
  // Twice the expected length, so a tail of old contents would remain if the file were not cut to
  // its new size.
  write_file("m.in", expected + expected);
  std::vector<double> values = {1.5, 2.0, 0.0};
  ASSERT_EQ(write(values), 0) << ctx.ERROR_TEXT;
  // Compared through EXPECT_TRUE so that a mismatch does not print two texts of about 1.5 MB each.
  EXPECT_TRUE(read_file("m.in") == expected);
  // Written again, and once more over a file that holds less.
  write_file("m.in", "short\n");
  ASSERT_EQ(write(values), 0) << ctx.ERROR_TEXT;
  ASSERT_EQ(write(values), 0) << ctx.ERROR_TEXT;
  EXPECT_TRUE(read_file("m.in") == expected);
}

TEST_F(TemplateTest, ValuesTakeWhatTheirNarrowestSpaceHolds) {
  use_template("vtf #\n#alpha#  #b  #\n");
  ASSERT_EQ(check(), 0) << ctx.ERROR_TEXT;
  std::vector<double> values = {1.25, 123.456, 7.0};
  ASSERT_EQ(write(values), 0) << ctx.ERROR_TEXT;
  // Width 7 writes 1.25 as 1.25000; width 5 rounds 123.456 to 123.5, and
  // the program goes on with the value the model reads.
  EXPECT_EQ(read_file("m.in"), "1.25000  123.5\n");
  EXPECT_DOUBLE_EQ(values[1], 123.5);
}

TEST_F(TemplateTest, SpacesThatMovedSinceTheCheckAreStillFound) {
  use_template("vtf #\n#alpha  # #b      #\n");
  ASSERT_EQ(check(), 0) << ctx.ERROR_TEXT;
  // Both spaces are still 9 wide and the delimiter is unchanged, so the results of the check still
  // hold. Only the positions differ, and the write takes those from the template as it is now.
  write_file("t.tpl", "vtf #\n#B      # #Alpha  #\n");
  std::vector<double> values = {1.5, 2.5, 0.0};
  ASSERT_EQ(write(values), 0) << ctx.ERROR_TEXT;
  EXPECT_EQ(read_file("m.in"), "2.5000000 1.5000000\n");
}

TEST_F(TemplateTest, ValueThatDoesNotFitStopsBeforeAnyFileIsWritten) {
  use_template("vtf #\n#alpha#\n");
  use_template("vtf #\n#b#\n", "u.tpl", "u.in");
  ASSERT_EQ(check(), 0) << ctx.ERROR_TEXT;
  write_file("m.in", "old contents\n");
  // ALPHA fits and its template comes first, but 123456 does not fit in the 3 characters of #b#.
  // Every value is turned into text before the first file is opened, so m.in keeps its contents
  // too.
  std::vector<double> values = {1.0, 123456.0, 0.0};
  EXPECT_EQ(write(values), 1);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error writing parameters to model input file(s): field width of parameter \"B\" on at "
            "least one template file is too small to represent current parameter value. The "
            "number is too large to fit, or too small to be represented with any precision.");
  EXPECT_EQ(read_file("m.in"), "old contents\n");
  EXPECT_FALSE(file_exists("u.in"));
}

TEST_F(TemplateTest, TemplateThatIsItsOwnModelInputFileIsRefusedAtTheCheck) {
  use_template("vtf #\n#alpha#\n", "same.txt", "same.txt");
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error in subroutine MIO_INI_TEMPLATE: model input file same.txt is the same file as "
            "template file same.txt.");
  // The check must refuse this before any write, since writing the model input file would
  // overwrite its own template.
  EXPECT_EQ(read_file("same.txt"), "vtf #\n#alpha#\n");
}

TEST_F(TemplateTest, TemplateRemovedAfterTheCheckIsReported) {
  use_template("vtf #\n#alpha#\n");
  ASSERT_EQ(check(), 0) << ctx.ERROR_TEXT;
  file_delete("t.tpl");
  // These values all fit, so the write gets past the number texts and fails on opening the
  // template, which it reads again.
  std::vector<double> values = {1.0, 1.0, 1.0};
  EXPECT_EQ(write(values), 1);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error writing parameters to model input file(s): cannot open template file t.tpl.");
}

TEST_F(TemplateTest, NameIsCutToTwelveCharactersBeforeItsTrailingBlanksGo) {
  names = {"ABCDEFGHIJK", "ABCDEFGHIJKL"};
  // Leading blanks go first, then the cut to 12, then trailing blanks. The first space is cut to
  // "abcdefghijk " and becomes ABCDEFGHIJK, width 16; the x lies beyond the cut. The second
  // becomes ABCDEFGHIJKL, width 18.
  use_template("vtf #\n#abcdefghijk  x#  # abcdefghijklmn #\n");
  ASSERT_EQ(check(), 0) << ctx.ERROR_TEXT;
  EXPECT_EQ(nw, (std::vector<int>{16, 18}));
}

TEST_F(TemplateTest, ModelInputFileThatCannotBeCompletedIsReported) {
  // The device takes the open and refuses the data when it is flushed.
  use_template("vtf #\n#alpha#\n", "t.tpl", "/dev/full");
  ASSERT_EQ(check(), 0) << ctx.ERROR_TEXT;
  std::vector<double> values = {1.0, 1.0, 1.0};
  EXPECT_EQ(write(values), 1);
  EXPECT_EQ(ctx.ERROR_TEXT,
            "Error writing parameters to model input file(s): cannot write to model input file "
            "/dev/full.");
}

// A model input file is compared with the templates of other entries and with the instruction
// files, not just with its own template.
TEST_F(TemplateTest, ModelInputFileMayNotBeAnotherInterfaceFile) {
  struct Case {
    std::string second_modin;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"u.in", ""},
      {"t.tpl",
       "Error in subroutine MIO_INI_TEMPLATE: model input file t.tpl is the same file as template "
       "file t.tpl."},
      {"./my.ins",
       "Error in subroutine MIO_INI_TEMPLATE: model input file ./my.ins is the same file as "
       "instruction file \"my ins\"."},
  };
  for (const Case& c : cases) {
    start_again();
    write_file("my ins", "vif ~\n");
    write_file("my.ins", "vif ~\n");
    // create_symlink throws if the name already exists, so my.ins has to be gone first.
    std::filesystem::remove("my.ins");
    // ./my.ins now leads to the instruction file under another name, so comparing the names as
    // text would miss the clash. The message gives the name listed in INSTRUCTIONFILE.
    std::filesystem::create_symlink("my ins", "my.ins");
    use_template("vtf #\n#alpha#\n");
    use_template("vtf #\n#b#\n", "u.tpl", c.second_modin);
    model_interface.INSTRUCTIONFILE = {"my ins"};
    EXPECT_EQ(check(), c.error.empty() ? 0 : 1) << c.second_modin;
    EXPECT_EQ(ctx.ERROR_TEXT, c.error) << c.second_modin;
    // Removes the link itself, not the file it points to.
    std::filesystem::remove("my.ins");
  }
}

}  // namespace
}  // namespace kalvorin
