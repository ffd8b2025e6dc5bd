// Tests of the block search, the format choice, the END check, the
// KEYWORDS format and the FILES format.
#include "input/block_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "block_fixture.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

using testing::BlockReaderTest;
using testing::write_file;
using Lines = std::vector<std::string>;

// Drives UTL_READBLOCK with small input texts and compares the entries it builds, the lines it
// writes and the place where it leaves the file. The fixture's input or restart supplies the text,
// read makes one call with label, keyitem, required flag and sometimes a default column order, and
// entries, output and next_line show the result, each entry as one string of "|KEY=value" pairs.
// Stops are expected as StopRequest exceptions. Tests with a table of cases call restart for each
// case, so that its output can be compared as a whole.
const Lines kNoOutput;

TEST_F(BlockReaderTest, AbsentOptionalBlockLeavesTheNextBeginLine) {
  input("# options left out\nBEGIN CONTROL_DATA\n  outname = run1\nEND CONTROL_DATA\nlast\n");
  EXPECT_EQ(read("OPTIONS", "*", false), 0);
  EXPECT_EQ(entries_.head, nullptr);
  EXPECT_EQ(entries_.tail, nullptr);
  // Succeeds only if the optional read gave the BEGIN line back. Otherwise this search would start
  // at the outname line and run to the end of the file, which stops a required read.
  EXPECT_EQ(read("CONTROL_DATA", "*", true), 1);
  EXPECT_EQ(entries(), Lines{"|OUTNAME=run1"});
  // The file stands just after the END line.
  EXPECT_EQ(next_line(), "last");
  EXPECT_EQ(output(), kNoOutput);
}

// The echo of the block read before reaches the file when the next block
// is looked for, so that a run killed later still shows it.
TEST_F(BlockReaderTest, EachBlockFlushesTheEchoBeforeIt) {
  input("BEGIN OPTIONS\nEND OPTIONS\n");
  write_line(ctx, IOUT, " echo of the block before");
  // The line is still buffered at this point, so its arrival in the file below is the work of the
  // next read.
  EXPECT_EQ(testing::read_lines("out.txt"), Lines{});
  // This block is absent: the search meets BEGIN OPTIONS and returns. The echo must reach the file
  // all the same, since the flush comes before the search.
  read("PARAMETER_GROUPS", "GROUPNAME", false);
  EXPECT_EQ(testing::read_lines("out.txt"), Lines{" echo of the block before"});
}

TEST_F(BlockReaderTest, OptionalBlockAtEndOfFileIsAbsent) {
  // Both the comment and the empty line are passed over, so the search meets the end of the file
  // without having seen any text.
  input("# nothing but a comment\n\n");
  EXPECT_EQ(read("OPTIONS", "*", false), 0);
  EXPECT_EQ(entries_.head, nullptr);
}

TEST_F(BlockReaderTest, RequiredBlockSkipsOtherBlocksWithANote) {
  const std::string text =
      "BEGIN PARAMETER_DATA\n PARAMNAME=p\nEND PARAMETER_DATA\n"
      "begin options\n verbose=4\nend options\n"
      "BEGIN OBSERVATION_DATA\n OBSNAME=o1 OBSVALUE=1\nEND OBSERVATION_DATA\n";
  // The note on a skipped block starts at verbosity 2, so the same text must give no output at 1
  // and two notes at 2.
  for (int verbose : {1, 2}) {
    SCOPED_TRACE(verbose);
    restart(text);
    ctx.VERBOSE = verbose;
    // An optional block that stands after a block read later is not found.
    EXPECT_EQ(read("OPTIONS", "*", false), 0);
    // PARAMETER_DATA is among the blocks skipped here, because the optional search before it
    // stopped at that BEGIN line and put it back.
    EXPECT_EQ(read("OBSERVATION_DATA", "OBSNAME", true), 1);
    EXPECT_EQ(entries(), Lines{"|OBSNAME=o1|OBSVALUE=1"});
    Lines expected;
    // The second label is reported as OPTIONS although the file says "begin options": the words of
    // a BEGIN line are turned to upper case before they are compared or shown.
    if (verbose == 2)
      expected = {" NOTE: Input block named \"PARAMETER_DATA\" will be ignored.",
                  " NOTE: Input block named \"OPTIONS\" will be ignored."};
    EXPECT_EQ(output(), expected);
  }
}

TEST_F(BlockReaderTest, LowerCaseKeywordsAndLabelsAreAccepted) {
  // Keywords as the third word names the format explicitly. Keyitems are expected in upper case,
  // while the quoted value keeps its case and its blank and loses only its quotes.
  input("begin Options Keywords\n verbose = 4  Extra='Some Text'\nend options\n");
  EXPECT_EQ(read("options", "*", false), 1);
  EXPECT_EQ(entries(), Lines{"|VERBOSE=4|EXTRA=Some Text"});
}

TEST_F(BlockReaderTest, SearchStops) {
  struct Case {
    const char* name;
    const char* text;
    bool required;
    Lines expected;
  };
  // None of the cases sets VERBOSE, and the first one depends on the value the fixture gives: at
  // least 2, as the note appears, and below 4, as no "Looking for" line does. The last two cases
  // have already begun an entry, so they stop inside UTL_READLIST and its messages are expected,
  // not those of the END check in UTL_READBLOCK.
  const Case cases[] = {
      {"required block missing",
       "BEGIN OPTIONS\nEND OPTIONS\n",
       true,
       {" NOTE: Input block named \"OPTIONS\" will be ignored.", "",
        " *** ERROR (UTL_READBLOCK): End-of-file encountered while looking for",
        " CONTROL_DATA block"}},
      {"optional block after other text",
       "  outname=x\nBEGIN CONTROL_DATA\n",
       false,
       {" Error (UTL_READBLOCK) -- Expected input block starting with BEGIN but found:",
        "   outname=x"}},
      {"end of file inside the block",
       "BEGIN CONTROL_DATA\n outname=x\n",
       true,
       {" *** ERROR: Did not find \"END CONTROL_DATA\" -- (UTL_READLIST)",
        " Error reading CONTROL_DATA block"}},
      {"another block's END line",
       "BEGIN CONTROL_DATA\n outname=x\nEND OPTIONS\n",
       true,
       {"", " *** Error reading \"CONTROL_DATA\" block.  BLOCKLABEL on END line does",
        " not match BLOCKLABEL on BEGIN line.  Last line read was:", " END OPTIONS",
        " -- STOP EXECUTION (UTL_READLIST)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart(c.text);
    EXPECT_THROW(read("CONTROL_DATA", "*", c.required), StopRequest);
    EXPECT_EQ(output(), c.expected);
  }
}

TEST_F(BlockReaderTest, InvalidFormatGoesIntoTheErrorText) {
  input("BEGIN CONTROL_DATA Tabel 'ignored words'\nEND CONTROL_DATA\n");
  // Flushed before the capture, so that earlier console text stays out of it, and again before the
  // capture ends, so that the text of the stop falls inside it.
  ctx.console.flush();
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(read("control_data", "*", true), StopRequest);
  ctx.console.flush();
  ::testing::internal::GetCapturedStdout();
  // The format appears as written in the file, "Tabel", whereas the label appears in upper case
  // although it was asked for in lower case.
  EXPECT_EQ(ctx.ERROR_TEXT,
            "ERROR: Invalid BLOCKFORMAT \"Tabel\" found in CONTROL_DATA input block.  BLOCKFORMAT "
            "must be one of: \"KEYWORDS\", \"TABLE\", or \"FILES\".");
  // This error goes into ERROR_TEXT alone; unlike the other errors of the block search, it leaves
  // nothing on the output unit.
  EXPECT_EQ(output(), kNoOutput);
}

TEST_F(BlockReaderTest, OverlongArgumentsAreProgrammerErrors) {
  input("BEGIN X\nEND X\n");
  const std::string long_name(41, 'A');
  EXPECT_THROW(read(long_name, "*", true), StopRequest);
  // The three blanks are not counted, but the 41 letters before them are already one too many.
  EXPECT_THROW(read("X", long_name + "   ", true), StopRequest);
  EXPECT_EQ(output(), (Lines{"", " Programmer error: BLOCKLABEL argument too long (UTL_READBLOCK)",
                             "", " Programmer error: KEYITEM argument too long (UTL_READBLOCK)"}));
  // Forty characters are allowed.
  EXPECT_EQ(read("X", std::string(40, 'K'), true), 0);
}

TEST_F(BlockReaderTest, EchoAtHighVerbosity) {
  input(
      "# first\nBEGIN OPTIONS\n# inside\n VERBOSE=4\nEND OPTIONS\n"
      "BEGIN PARAMETER_DATA\nEND PARAMETER_DATA\n");
  // Level 4 adds the "Looking for" lines, the echo of comment lines and the item counts to what
  // lower levels write.
  ctx.VERBOSE = 4;
  EXPECT_EQ(read("OPTIONS", "*", false), 1);
  // The next read appends to the same entries and reports their total, so without this reset it
  // would speak of 1 item. Head and tail are cleared together, because the tail points into the
  // chain that the head holds.
  entries_.number = 0;
  entries_.head.reset();
  entries_.tail = nullptr;
  EXPECT_EQ(read("PARAMETER_DATA", "paramname", true), 0);
  const std::string stars(65, '*');
  // "# first" is echoed during the search for the block and "# inside" while its pairs are read.
  // In the box, each text is padded to 63 characters between the two stars: the WARNING text with
  // "PARAMNAME" has 47, so 16 blanks follow. The keyitem was passed in lower case and is shown in
  // upper case.
  EXPECT_EQ(
      output(),
      (Lines{" Looking for input block \"OPTIONS\" on unit     9", "# first", "# inside", "",
             "       1 Item(s) of type * were read from OPTIONS block ",
             " Looking for input block \"PARAMETER_DATA\" on unit     9", "", " " + stars,
             " *  WARNING: Expected to find keyitem \"PARAMNAME\"                *",
             " *    in input block labeled \"PARAMETER_DATA\"                    *",
             " *    for which blockformat = KEYWORDS (the default),            *",
             " *    but keyitem \"PARAMNAME\" was not found.                     *",
             " *  Is blockformat specified correctly?                          *", " " + stars, "",
             " No items of type PARAMNAME were read from PARAMETER_DATA block "}));
}

TEST_F(BlockReaderTest, EmptyKeywordsBlockWarnsOnlyFromVerbosityOne) {
  input("BEGIN MATRIX_FILES\nEND MATRIX_FILES\n");
  ctx.VERBOSE = 0;
  // A required block that is present but empty is no error: the read returns 0, and at verbosity 0
  // even the warning box is left out.
  EXPECT_EQ(read("MATRIX_FILES", "MATRIXFILE", true), 0);
  EXPECT_EQ(output(), kNoOutput);
}

TEST_F(BlockReaderTest, KeywordEntriesStartAtTheKeyitem) {
  input(
      "BEGIN PARAMETER_DATA\n"
      "  GROUPNAME=g1 PARAMNAME=p1\n"  // before the first keyitem: dropped
      "  PARAMNAME=a X=1\n"
      "  Y = 'two words'   junk ,=ignored\n"  // tokens without a keyitem are ignored
      "  Z= , W=3\n"                          // a keyitem without a value ends the line
      "  paramname = b  startvalue=5 Note=\"a,b\"\n"
      "  PARAMNAME=c\n"
      "END PARAMETER_DATA\n"
      "after\n");
  EXPECT_EQ(read("PARAMETER_DATA", "PARAMNAME", true), 3);
  // PARAMNAME=p1 starts no entry because only the first pair of a line is examined while the first
  // entry is sought. Z is missing from the first entry, and W=3 with it, since a keyitem without a
  // value ends its line; that is an error only for the block's own keyitem. The lower-case
  // paramname starts the second entry, as keyitems are compared in upper case.
  EXPECT_EQ(entries(), (Lines{"|PARAMNAME=a|X=1|Y=two words", "|PARAMNAME=b|STARTVALUE=5|NOTE=a,b",
                              "|PARAMNAME=c"}));
  EXPECT_EQ(next_line(), "after");
  EXPECT_EQ(output(), kNoOutput);
}

TEST_F(BlockReaderTest, SingleEntryBlock) {
  // Before the first pair: a word, a value without a keyitem and another
  // block's END line are all passed over.
  input(
      "BEGIN OPTIONS\n  text\n  = 3\n  END PARAMETER_DATA\n  VERBOSE=5\n  DERIVATIVES_INTERFACE = "
      "'my file.txt' a=b=c\n"
      "  END OPTIONS\n");
  // With keyitem "*" the first token that has an equals sign after at least one character starts
  // the only entry. "text" has no sign, "= 3" has it in front, and the END line names another
  // block, so VERBOSE=5 is the first to qualify.
  EXPECT_EQ(read("OPTIONS", "*", false), 1);
  // A pair is split at its first equals sign, so a=b=c becomes A with the value b=c.
  EXPECT_EQ(entries(), Lines{"|VERBOSE=5|DERIVATIVES_INTERFACE=my file.txt|A=b=c"});
}

TEST_F(BlockReaderTest, LongValuesKeepTheirFullText) {
  // 50 letters plus "End" make 53 characters, beyond the 40 that VALUE holds. The different ending
  // shows that STRING keeps the tail while VALUE has only the first 40 characters.
  const std::string value = std::string(50, 'v') + "End";
  input("BEGIN CONTROL_DATA\n OUTNAME=" + value + "\nEND CONTROL_DATA\n");
  EXPECT_EQ(read("CONTROL_DATA", "*", true), 1);
  const KeyItemNode& node = *entries_.head->FIRSTNODE;
  EXPECT_EQ(node.STRING, value);
  EXPECT_EQ(node.NCHAR, 53);
  EXPECT_EQ(node.VALUE, std::string(40, 'v'));
}

TEST_F(BlockReaderTest, KeywordErrorsAreCountedBeforeTheStop) {
  struct Case {
    const char* name;
    // A std::string and not a C string, because one body contains a NUL, at which a C string would
    // end.
    std::string body;
    Lines expected;
  };
  // UTL_READLIST counts the errors of an entry and stops once, after the entry. A missing keyitem
  // value drops the rest of its line, so X=2 adds no error. The unmatched quote on one line and
  // the misplaced keyitem on the next add up to 2. In the last case the tab in Y is allowed, and
  // only the NUL and the 0x7f are counted.
  const Case cases[] = {
      {"two keyitems on one line",
       " PARAMNAME=a X=1 PARAMNAME=b\n",
       {" *** ERROR: Keyitem PARAMNAME out of place in block PARAMETER_DATA: PARAMNAME=b",
        "     1 Errors found -- STOP EXECUTION (UTL_READLIST)"}},
      {"keyitem without value",
       " PARAMNAME= , X=2\n",
       {" *** ERROR: No value following \"PARAMNAME=\" in PARAMETER_DATA block",
        "     1 Errors found -- STOP EXECUTION (UTL_READLIST)"}},
      {"unmatched quotes, counted with the others",
       " PARAMNAME=a X='its\n Y=1 PARAMNAME=b\n",
       {" *** ERROR: Unmatched quotes in line:", "  PARAMNAME=a X='its",
        " *** ERROR: Keyitem PARAMNAME out of place in block PARAMETER_DATA: PARAMNAME=b",
        "     2 Errors found -- STOP EXECUTION (UTL_READLIST)"}},
      // A file name with a NUL would open the file named by the part before it.
      {"values with control characters",
       std::string(" PARAMNAME=a TEMPLATEFILE=m") + '\0' + ".tpl\n X=1\x7f Y='a\tb'\n",
       {" *** ERROR: The value of TEMPLATEFILE in block PARAMETER_DATA holds a control "
        "character (file \"main.in\", line 2)",
        " *** ERROR: The value of X in block PARAMETER_DATA holds a control character (file "
        "\"main.in\", line 3)",
        "     2 Errors found -- STOP EXECUTION (UTL_READLIST)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart(std::string("BEGIN PARAMETER_DATA\n") + c.body + "END PARAMETER_DATA\n");
    EXPECT_THROW(read("PARAMETER_DATA", "PARAMNAME", true), StopRequest);
    EXPECT_EQ(output(), c.expected);
  }
}

TEST_F(BlockReaderTest, UnmatchedQuotesAreReportedOnceWhereTheEntryReadsThem) {
  // A line before the first keyitem is dropped without a message.
  input("BEGIN PARAMETER_DATA\n GROUPNAME='g1 PARAMNAME=p0\n PARAMNAME=a\nEND PARAMETER_DATA\n");
  // While the first entry is sought, tokens are read with output unit -1 and their error count is
  // dropped, so the open quote on the GROUPNAME line neither shows nor stops the run.
  EXPECT_EQ(read("PARAMETER_DATA", "PARAMNAME", true), 1);
  EXPECT_EQ(entries(), Lines{"|PARAMNAME=a"});
  EXPECT_EQ(output(), kNoOutput);
  // The first pair of a single entry is looked at twice but reported once.
  restart("BEGIN CONTROL_DATA\n OUTNAME='abc\nEND CONTROL_DATA\n");
  // Here the faulty line itself starts the entry: the silent search accepts it for its equals
  // sign, and UTL_READLIST then reads it again with the real output unit and counts the error.
  EXPECT_THROW(read("CONTROL_DATA", "*", true), StopRequest);
  EXPECT_EQ(output(), (Lines{" *** ERROR: Unmatched quotes in line:", "  OUTNAME='abc",
                             "     1 Errors found -- STOP EXECUTION (UTL_READLIST)"}));
}

TEST_F(BlockReaderTest, EndLineMustNameTheBlock) {
  struct Case {
    const char* name;
    const char* text;
    Lines expected;
  };
  // The first two cases come from tables, whose reader leaves the line after the last announced
  // row to the END check: a blank one at the end of the file, "b 2" when there is a row too many.
  // In the third no entry ever starts, so the warning box comes first. Of the two empty lines
  // after it, one closes the box and the other opens the error message.
  const Case cases[] = {
      {"end of file after a table",
       "BEGIN PARAMETER_VALUES TABLE\nNROW=1 NCOL=2 COLUMNLABELS\nPARAMNAME STARTVALUE\na 1\n",
       {"",
        " *** ERROR (UTL_READBLOCK): End-of-file encountered when reading PARAMETER_VALUES "
        "block"}},
      {"a row too many",
       "BEGIN PARAMETER_VALUES TABLE\nNROW=1 NCOL=2 COLUMNLABELS\nPARAMNAME STARTVALUE\na 1\n"
       "b 2\nEND PARAMETER_VALUES\n",
       {"", " Error (UTL_READBLOCK) -- expected END PARAMETER_VALUES but found:",
        " Current line is: ", " b 2"}},
      {"end of file in an empty keywords block",
       "BEGIN PARAMETER_VALUES\n",
       {"", " " + std::string(65, '*'),
        " *  WARNING: Expected to find keyitem \"PARAMNAME\"                *",
        " *    in input block labeled \"PARAMETER_VALUES\"                  *",
        " *    for which blockformat = KEYWORDS (the default),            *",
        " *    but keyitem \"PARAMNAME\" was not found.                     *",
        " *  Is blockformat specified correctly?                          *",
        " " + std::string(65, '*'), "", "",
        " *** ERROR (UTL_READBLOCK): End-of-file encountered when reading PARAMETER_VALUES "
        "block"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart(c.text);
    // The block is optional here, yet every case must stop: once its BEGIN line has been found,
    // the END line is demanded as for a required block.
    EXPECT_THROW(read("PARAMETER_VALUES", "PARAMNAME", false, {"PARAMNAME", "STARTVALUE"}),
                 StopRequest);
    EXPECT_EQ(output(), c.expected);
  }
}

TEST_F(BlockReaderTest, FilesBlocksReadTheBlockFromEachFile) {
  // The OPTIONS block in front makes each read of this file leave a note, which the check of the
  // output uses to count the reads.
  write_file(
      "first.txt",
      "BEGIN OPTIONS\nEND OPTIONS\nBEGIN PARAMETER_DATA\n PARAMNAME=a\nEND PARAMETER_DATA\n");
  write_file("second list.txt",
             "BEGIN PARAMETER_DATA TABLE\nNROW=1 NCOL=1 COLUMNLABELS\nparamname\nb\n"
             "END PARAMETER_DATA\n");
  write_file("nested.txt", "BEGIN PARAMETER_DATA FILES\n first.txt\nEND PARAMETER_DATA\n");
  // Only the first word of a line is the file name, so "extra words" is ignored, and quotes allow
  // a name with a blank. The three files cover the three formats: KEYWORDS, TABLE and, in
  // nested.txt, FILES again.
  input(
      "BEGIN PARAMETER_DATA FILES\n first.txt extra words\n 'second list.txt'\n"
      "# a comment\n nested.txt\nEND PARAMETER_DATA\nnext\n");
  ctx.VERBOSE = 2;
  EXPECT_EQ(read("PARAMETER_DATA", "PARAMNAME", true), 3);
  // The entries follow the order of the files. The last one comes from first.txt a second time,
  // now by way of nested.txt, which works because the file was closed after its first use.
  EXPECT_EQ(entries(), (Lines{"|PARAMNAME=a", "|PARAMNAME=b", "|PARAMNAME=a"}));
  EXPECT_EQ(next_line(), "next");
  const std::string note = " NOTE: Input block named \"OPTIONS\" will be ignored.";
  // One note for each reading of first.txt, the direct one and the nested one.
  EXPECT_EQ(output(), (Lines{note, note}));
  // Every file of the block is closed again.
  for (int unit = 7; unit <= 1000; ++unit) {
    // The main input and the output unit are still in use by the fixture, so they are left out.
    if (unit != IN && unit != IOUT) {
      EXPECT_FALSE(ctx.units.is_open(unit)) << unit;
    }
  }
}

TEST_F(BlockReaderTest, FilesBlockStops) {
  struct Case {
    const char* name;
    std::string main;
    Lines expected;
  };
  // Exists so that the case with the NUL can fail: if the name were cut at the NUL, this file
  // would be opened, its block read, and no stop would follow.
  write_file("m", "BEGIN MODEL_INPUT_FILES\n MODINFILE=m.in\nEND MODEL_INPUT_FILES\n");
  // Asserted because without the pipe its case would stop with the message for a missing file and
  // would not test the opening at all.
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  write_file("self.txt", "BEGIN MODEL_INPUT_FILES FILES\n self.txt\nEND MODEL_INPUT_FILES\n");
  // a.txt and b.txt name each other. The main file opens a.txt, which opens b.txt, which names
  // a.txt while that is still open, so the message is about a.txt and comes from the third level.
  write_file("a.txt", "BEGIN MODEL_INPUT_FILES FILES\n b.txt\nEND MODEL_INPUT_FILES\n");
  write_file("b.txt", "BEGIN MODEL_INPUT_FILES FILES\n a.txt\nEND MODEL_INPUT_FILES\n");
  write_file("other.txt", "BEGIN OPTIONS\nEND OPTIONS\n");
  std::filesystem::create_directory("adir");
  // The checks on a name run in a fixed order: control characters, existence, already open,
  // opening. Each expected text shows how far its case got: the directory, the device and the pipe
  // exist and are not open yet, so it is the opening that refuses them. At the end of the file the
  // name is empty and fails the test for existence.
  const Case cases[] = {
      {"missing file",
       "BEGIN MODEL_INPUT_FILES FILES\n nofile.txt\nEND MODEL_INPUT_FILES\n",
       {"", " *** ERROR: File \"nofile.txt\" does not exist",
        " -- STOP EXECUTION (UTL_READBLOCKFILES)"}},
      {"end of file inside the block",
       "BEGIN MODEL_INPUT_FILES FILES\n",
       {"", " *** ERROR: File \"\" does not exist", " -- STOP EXECUTION (UTL_READBLOCKFILES)"}},
      {"the main input file itself",
       "BEGIN MODEL_INPUT_FILES FILES\n main.in\nEND MODEL_INPUT_FILES\n",
       {"", " *** Error opening file \"main.in\" ",
        " File is already open -- STOP EXECUTION (UTL_READBLOCKFILES)"}},
      {"a file naming itself",
       "BEGIN MODEL_INPUT_FILES FILES\n self.txt\nEND MODEL_INPUT_FILES\n",
       {"", " *** Error opening file \"self.txt\" ",
        " File is already open -- STOP EXECUTION (UTL_READBLOCKFILES)"}},
      {"two files naming each other",
       "BEGIN MODEL_INPUT_FILES FILES\n a.txt\nEND MODEL_INPUT_FILES\n",
       {"", " *** Error opening file \"a.txt\" ",
        " File is already open -- STOP EXECUTION (UTL_READBLOCKFILES)"}},
      {"a directory",
       "BEGIN MODEL_INPUT_FILES FILES\n adir\nEND MODEL_INPUT_FILES\n",
       {"", " *** Error opening file \"adir\" ", " -- STOP EXECUTION (UTL_READBLOCKFILES)"}},
      {"a name with a NUL, whose part before it names a file",
       std::string("BEGIN MODEL_INPUT_FILES FILES\n m") + '\0' + "x\nEND MODEL_INPUT_FILES\n",
       {"",
        " *** ERROR: A file name in the MODEL_INPUT_FILES block holds a control character "
        "(file \"main.in\", line 2)",
        " -- STOP EXECUTION (UTL_READBLOCKFILES)"}},
      // Neither may be read: one never ends, the other has no writer.
      {"a device",
       "BEGIN MODEL_INPUT_FILES FILES\n /dev/zero\nEND MODEL_INPUT_FILES\n",
       {"", " *** Error opening file \"/dev/zero\" ", " -- STOP EXECUTION (UTL_READBLOCKFILES)"}},
      {"a pipe",
       "BEGIN MODEL_INPUT_FILES FILES\n pipe\nEND MODEL_INPUT_FILES\n",
       {"", " *** Error opening file \"pipe\" ", " -- STOP EXECUTION (UTL_READBLOCKFILES)"}},
      {"a file without the block",
       "BEGIN MODEL_INPUT_FILES FILES\n other.txt\nEND MODEL_INPUT_FILES\n",
       {" NOTE: Input block named \"OPTIONS\" will be ignored.", "",
        " *** ERROR (UTL_READBLOCK): End-of-file encountered while looking for",
        " MODEL_INPUT_FILES block"}},
      {"another block's END line",
       "BEGIN MODEL_INPUT_FILES FILES\nEND MODEL_OUTPUT_FILES\n",
       {"", " *** Error reading \"MODEL_INPUT_FILES\" block.  BLOCKLABEL on END line does",
        " not match BLOCKLABEL on BEGIN line.  Last line read was:", " END MODEL_OUTPUT_FILES",
        " -- STOP EXECUTION (UTL_READBLOCKFILES)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart(c.main);
    EXPECT_THROW(read("MODEL_INPUT_FILES", "MODINFILE", true, {"MODINFILE", "TEMPLATEFILE"}),
                 StopRequest);
    // Compares the whole output, so a nested stop must write its message once, with nothing added
    // by the enclosing FILES blocks as the exception passes through them.
    EXPECT_EQ(output(), c.expected);
  }
}

}  // namespace
}  // namespace kalvorin
