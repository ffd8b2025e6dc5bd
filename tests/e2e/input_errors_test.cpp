// Stops on broken input files, reached through the real program: the
// message the user reads, where it is written, and the exit status. One
// table for the block reader and the word primitives under it, with the
// options and control blocks that come first.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// Runs the program on small broken inputs and compares what it leaves behind with text spelled out
// in tables. Four tests fill arrays of StopCase and hand each entry to expect_stop, which builds
// the files in a fresh directory, runs the program once and compares the whole of KALVORIN.out.
// The last test has a loop of its own, since its stops come after echoes of earlier blocks and
// only the end of the output is compared. The string constants come first because the tables are
// assembled from them: a case that gives no OPTIONS block has to expect kDefaultOptions, and one
// that starts with kQuiet expects no help line.
const std::string kDefaultOptions =
    "\n No options were read\n\n"
    " VERBOSE=3 -- Warnings, notes, and selected input will be written               \n";

// Options that keep KALVORIN.out free of help lines and notes.
const std::string kQuiet = "BEGIN OPTIONS\n VERBOSE=0\nEND OPTIONS\n";
const std::string kQuietControl = kQuiet + "BEGIN CONTROL_DATA\nEND CONTROL_DATA\n";

// The help line of VERBOSE=1 and of VERBOSE=2, padded to 79 columns.
const std::string kWarningsHelp =
    "\n VERBOSE=1 -- Warnings will be written" + std::string(42, ' ') + "\n";
// Both help lines must come to the same width: 48 characters and 32 blanks here, 38 and 42 above,
// each counted with the leading blank. A change to the wording needs the padding changed with it.
const std::string kNotesHelp =
    "\n VERBOSE=2 -- Warnings and notes will be written" + std::string(32, ' ') + "\n";

// A block that reaches the model command lines, the first keyed block.
std::string kCommandsAfter(const std::string& body) {
  // The body is joined straight onto the BEGIN line, so it has to start with a newline and also
  // end with one; otherwise its words would run into the BEGIN or the END line.
  return kQuietControl + "BEGIN MODEL_COMMAND_LINES" + body + "END MODEL_COMMAND_LINES\n";
}

// One broken input and everything it should produce. The tables fill it by position, and the last
// two members are both strings, so swapping them still compiles and shows up only as a failed
// comparison.
struct StopCase {
  const char* name;
  std::string input;                                       // main.in
  // Pairs of name and text, written after main.in. A pair with the name main.in would therefore be
  // written over the input of the case.
  std::vector<std::pair<std::string, std::string>> files;  // files it names
  // Compared whole, not as a fragment: an extra note, echo or blank line before or after the error
  // fails the case.
  std::string output_after_header;  // KALVORIN.out after "Reading input from file"
  // Standard output first, then the warning lines of standard error, joined into one string. Empty
  // means that neither had anything.
  std::string console;
};

void expect_stop(const StopCase& c) {
  SCOPED_TRACE(c.name);
  // Local to the call, so that each case gets a TempDir of its own, and constructed before the
  // relative names below are written.
  TempDir dir;
  // Made for every case, though only two name it. It is a path that exists but cannot be read as a
  // file, which separates a failed open from a missing file: the FILES case expects "Error opening
  // file", not "does not exist".
  make_directory("adir");
  write_file("main.in", c.input);
  for (const auto& [name, text] : c.files) write_file(name, text);
  ProgramRun run = run_kalvorin("main.in");
  EXPECT_EQ(run.exit_status, 1);
  // The banner and the "Reading input" line are added here, so the tables hold only what follows
  // them.
  EXPECT_EQ(run.output, banner() + "\n Reading input from file: main.in\n" + c.output_after_header);
  // Standard output and the warnings of standard error; a stop's own line
  // there is tested beside the other stops that reach only KALVORIN.out.
  EXPECT_EQ(run.console + warning_lines(run.errors), c.console);
}

// Covers the search for a BEGIN line and the check of what ends a block. The stops differ by
// position: end of file before the block is found is "while looking for", and after its BEGIN line
// it is "when reading".
TEST(InputErrors, StopsOfTheBlockSearchAndTheEndLine) {
  // Quoted input lines keep their own leading blanks after the one the message adds. With NROW=1,
  // run1 is taken as the only row and the next line should be END CONTROL_DATA; "  run2" stands
  // there and is shown with three blanks. The case with stray text after a good block expects the
  // echo of the command lines first, even at VERBOSE=0, with FORWARD as the purpose although none
  // was given.
  const StopCase cases[] = {
      {"missing CONTROL_DATA",
       "BEGIN OPTIONS\nVERBOSE=2\nEND OPTIONS\n",
       {},
       kNotesHelp + "\n *** ERROR (UTL_READBLOCK): End-of-file encountered while looking for\n"
                    " CONTROL_DATA block\n",
       ""},
      {"text where an optional block may begin",
       "garbage line\n",
       {},
       " Error (UTL_READBLOCK) -- Expected input block starting with BEGIN but found:\n"
       " garbage line\n",
       ""},
      {"text between blocks where an optional block may begin",
       kCommandsAfter("\n COMMAND=run\n") + "  stray, text\n",
       {},
       "\n\n ECHO MODEL COMMAND LINES:\n\n"
       " Command ID    Purpose       Command Line\n"
       " ------------  ------------  --------------------------------------------------\n"
       "               FORWARD       run\n"
       " Error (UTL_READBLOCK) -- Expected input block starting with BEGIN but found:\n"
       "   stray, text\n",
       ""},
      // The error text is wrapped at 78 columns after the last blank that
      // fits, and continued 3 blanks in (one more than its first blank).
      {"invalid block format",
       "BEGIN CONTROL_DATA TABULAR\nEND CONTROL_DATA\n",
       {},
       kDefaultOptions,
       " ERROR: Invalid BLOCKFORMAT \"TABULAR\" found in CONTROL_DATA input block.\n"
       "   BLOCKFORMAT must be one of: \"KEYWORDS\", \"TABLE\", or \"FILES\".\n"},
      {"end of file inside a keywords block without its keyitem",
       "BEGIN OPTIONS\n VERBOSE=1\nEND OPTIONS\nBEGIN CONTROL_DATA\n",
       {},
       kWarningsHelp + "\n " + std::string(65, '*') +
           "\n *  WARNING: Expected to find keyitem \"*\"                        *\n"
           " *    in input block labeled \"CONTROL_DATA\"                      *\n"
           " *    for which blockformat = KEYWORDS (the default),            *\n"
           " *    but keyitem \"*\" was not found.                             *\n"
           " *  Is blockformat specified correctly?                          *\n " +
           std::string(65, '*') +
           "\n\n\n *** ERROR (UTL_READBLOCK): End-of-file encountered when reading "
           "CONTROL_DATA block\n",
       ""},
      {"end of file after the rows of a table",
       kQuiet + "BEGIN CONTROL_DATA TABLE\n NROW=1 NCOL=1 COLUMNLABELS\n OUTNAME\n run1\n",
       {},
       "\n *** ERROR (UTL_READBLOCK): End-of-file encountered when reading CONTROL_DATA block\n",
       ""},
      {"end of file before the header of a table",
       kQuiet + "BEGIN CONTROL_DATA TABLE\n# no header\n",
       {},
       "\n *** ERROR (UTL_READBLOCK): End-of-file encountered when reading CONTROL_DATA block\n",
       ""},
      {"more rows than NROW",
       kQuiet + "BEGIN CONTROL_DATA TABLE\n NROW=1 NCOL=1 COLUMNLABELS\n OUTNAME\n run1\n  run2\n"
                "END CONTROL_DATA\n",
       {},
       "\n Error (UTL_READBLOCK) -- expected END CONTROL_DATA but found:\n"
       " Current line is: \n"
       "   run2\n",
       ""},
  };
  // A failed comparison in one case does not keep the later ones from running.
  for (const StopCase& c : cases) expect_stop(c);
}

// Two kinds of stop meet here. A missing or wrong END line stops with a message of its own, while
// faults in the entries are followed by a line that counts them, "1 Errors found".
TEST(InputErrors, StopsOfTheKeywordsFormat) {
  // In the out-of-place case COMMAND=a has already begun the entry, so the second COMMAND on the
  // same line is the fault, and the message quotes COMMAND=b. The unconvertible VERBOSE is
  // reported twice, first as a warning and then as an error, with neither the default options text
  // nor a help line before it.
  const StopCase cases[] = {
      {"missing END",
       "BEGIN CONTROL_DATA\n OUTNAME=abc\n",
       {},
       kDefaultOptions + " *** ERROR: Did not find \"END CONTROL_DATA\" -- (UTL_READLIST)\n"
                         " Error reading CONTROL_DATA block\n",
       ""},
      {"END line of another block",
       kQuiet + "BEGIN CONTROL_DATA\n OUTNAME=abc\nEND OPTIONS\n",
       {},
       "\n *** Error reading \"CONTROL_DATA\" block.  BLOCKLABEL on END line does\n"
       " not match BLOCKLABEL on BEGIN line.  Last line read was:\n"
       " END OPTIONS\n"
       " -- STOP EXECUTION (UTL_READLIST)\n",
       ""},
      {"keyitem out of place",
       kCommandsAfter("\n COMMAND=a PURPOSE=forward COMMAND=b\n"),
       {},
       " *** ERROR: Keyitem COMMAND out of place in block MODEL_COMMAND_LINES: COMMAND=b\n"
       "     1 Errors found -- STOP EXECUTION (UTL_READLIST)\n",
       ""},
      {"keyitem without a value",
       kCommandsAfter("\n COMMAND =\n"),
       {},
       " *** ERROR: No value following \"COMMAND=\" in MODEL_COMMAND_LINES block\n"
       "     1 Errors found -- STOP EXECUTION (UTL_READLIST)\n",
       ""},
      {"unmatched quotes in a value",
       kCommandsAfter("\n COMMAND=run PURPOSE=forward COMMANDID='m1\n"),
       {},
       " *** ERROR: Unmatched quotes in line:\n"
       "  COMMAND=run PURPOSE=forward COMMANDID='m1\n"
       "     1 Errors found -- STOP EXECUTION (UTL_READLIST)\n",
       ""},
      // The line that starts the entry is looked at twice; the error is
      // reported once.
      {"unmatched quotes in the first pair",
       kQuiet + "BEGIN CONTROL_DATA\n OUTNAME='run 1\nEND CONTROL_DATA\n",
       {},
       " *** ERROR: Unmatched quotes in line:\n"
       "  OUTNAME='run 1\n"
       "     1 Errors found -- STOP EXECUTION (UTL_READLIST)\n",
       ""},
      {"unconvertible VERBOSE",
       "BEGIN OPTIONS\nVERBOSE=loud\nEND OPTIONS\n",
       {},
       "\n *** WARNING: For keyword \"VERBOSE\" the value \"loud\"\n"
       " can't be interpreted as an INTEGER -- (UTL_FILTER_I)\n"
       "\n *** ERROR: For keyword \"VERBOSE\" the value \"loud\"\n"
       " can't be interpreted as an INTEGER -- (UTL_FILTER_I)\n",
       ""},
  };
  for (const StopCase& c : cases) expect_stop(c);
}

TEST(InputErrors, StopsOfTheTableFormat) {
  const std::string commands_table = kQuietControl + "BEGIN MODEL_COMMAND_LINES TABLE\n";
  // Without COLUMNLABELS, NCOL must be 3, the number of default columns, so the DATAFILES cases
  // give NCOL=3 to get as far as opening the file. In rows.txt, SKIP=1 passes over the label line
  // and NROW=3 takes the other three; the first and third have an open quote, hence 2 errors. The
  // count line here follows a blank line and is one column wider than the one of UTL_READLIST.
  const StopCase cases[] = {
      {"too few column labels",
       "BEGIN CONTROL_DATA TABLE\nNROW=2 NCOL=3 COLUMNLABELS\nA B\nEND CONTROL_DATA\n",
       {},
       kDefaultOptions + "\n *** ERROR: Expected   3 column names but only   2 were listed in \n"
                         " CONTROL_DATA block -- STOP EXECUTION (UTL_READBLOCKTABLE)\n",
       // Standard error names the labels that no reader takes.
       "kalvorin: warning: unknown keyword \"A\" in block CONTROL_DATA (file \"main.in\", line 3) "
       "is not read\n"
       "kalvorin: warning: unknown keyword \"B\" in block CONTROL_DATA (file \"main.in\", line 3) "
       "is not read\n"},
      {"no labels for a block without default columns",
       kQuiet + "BEGIN CONTROL_DATA TABLE\n NROW=1 NCOL=1\n run1\nEND CONTROL_DATA\n",
       {},
       "\n *** ERROR: COLUMNLABELS must be defined for CONTROL_DATA block type;\n"
       " (No default column order defined) -- STOP EXECUTION (UTL_READBLOCKTABLE)\n",
       ""},
      {"NCOL other than the number of default columns",
       commands_table + " NROW=1 NCOL=2\n run forward\nEND MODEL_COMMAND_LINES\n",
       {},
       "\n *** ERROR reading block in TABLE format:\n"
       " When COLUMNLABELS is not specified, NCOL must equal the default number of\n"
       " columns.  However, NCOL was specified as      2 and the default number of\n"
       " columns for the MODEL_COMMAND_LINES block is   3\n"
       " -- STOP EXECUTION (UTL_READBLOCKTABLE)\n\n"
       " NOTE: The default columns for the MODEL_COMMAND_LINES block, in order, are:\n"
       " COMMAND  PURPOSE  COMMANDID\n",
       ""},
      {"GROUPNAME column and GROUPNAME= option",
       commands_table + " NROW=1 NCOL=2 COLUMNLABELS GROUPNAME = g1\n COMMAND GroupName\n run g2\n"
                        "END MODEL_COMMAND_LINES\n",
       {},
       "\n *** ERROR: Column label GROUPNAME used in conjunction with GROUPNAME= option\n"
       " in TABLE format, in block \"MODEL_COMMAND_LINES\"\n"
       " -- STOP EXECUTION (UTL_READBLOCKTABLE)\n",
       "kalvorin: warning: unknown keyword \"GROUPNAME\" in block MODEL_COMMAND_LINES (file "
       "\"main.in\", line 8) is not read\n"},
      {"no column of the keyitem",
       commands_table + " NROW=1 NCOL=2 COLUMNLABELS\n PURPOSE COMMANDID\n forward m1\n"
                        "END MODEL_COMMAND_LINES\n",
       {},
       "\n *** ERROR: List of column names does not include \"COMMAND\"\n"
       " in block \"MODEL_COMMAND_LINES\" -- STOP EXECUTION (UTL_READBLOCKTABLE)\n",
       ""},
      {"data file that cannot be opened",
       commands_table + " NROW=1 NCOL=3 DATAFILES=1\n 'no file.txt'\nEND MODEL_COMMAND_LINES\n",
       {},
       "\n *** ERROR: Can't open file \"no file.txt\"\n -- STOP EXECUTION (UTL_READBLOCKTABLE)\n",
       ""},
      {"data file that is a directory",
       commands_table + " NROW=1 NCOL=3 DATAFILES=1\n adir\nEND MODEL_COMMAND_LINES\n",
       {},
       "\n *** ERROR: Can't open file \"adir\"\n -- STOP EXECUTION (UTL_READBLOCKTABLE)\n",
       ""},
      // Every row is read before the stop, so both faults are reported.
      {"unmatched quotes in rows of a data file",
       commands_table + " NROW=3 NCOL=3 DATAFILES=1\n rows.txt SKIP=1\nEND MODEL_COMMAND_LINES\n",
       {{"rows.txt", "COMMAND PURPOSE COMMANDID\nrun forward 'm1\nrun2 forward m2\n\"run3 x\n"}},
       " *** ERROR: Unmatched quotes in line:\n"
       " run forward 'm1\n"
       " *** ERROR: Unmatched quotes in line:\n"
       " \"run3 x\n"
       "\n      2 Errors found -- STOP EXECUTION (UTL_READBLOCKTABLE)\n",
       ""},
      {"unmatched quote in the header",
       kQuiet + "BEGIN CONTROL_DATA TABLE\n NROW=1 NCOL=1 COLUMNLABELS GROUPNAME='my group\n"
                " OUTNAME\n run1\nEND CONTROL_DATA\n",
       {},
       " *** ERROR: Unmatched quotes in line:\n"
       "  NROW=1 NCOL=1 COLUMNLABELS GROUPNAME='my group\n"
       "\n      1 Errors found -- STOP EXECUTION (UTL_READBLOCKTABLE)\n",
       ""},
      {"header number that is not an integer",
       kQuiet + "BEGIN CONTROL_DATA TABLE\n NROW=1.5 NCOL=1 COLUMNLABELS\n OUTNAME\n run1\n"
                "END CONTROL_DATA\n",
       {},
       "\n *** ERROR: The value of \"NROW=1.5\" in the CONTROL_DATA block is not an integer\n"
       " (file \"main.in\", line 5) -- STOP EXECUTION (UTL_READBLOCKTABLE)\n",
       ""},
  };
  for (const StopCase& c : cases) expect_stop(c);
}

// FILES blocks nested deeper than the units 7 to 1000 allow: each file
// stays open while the one it names is read, so with units 9 and 10 taken
// the 993rd file finds no unit.
std::vector<std::pair<std::string, std::string>> nested_files(int depth) {
  std::vector<std::pair<std::string, std::string>> files;
  // Each file names the next one. With a depth of 3, f1 names f2 and f2 names f3, and the loop
  // ends there because f3 is written below.
  for (int i = 1; i < depth; ++i)
    files.emplace_back("f" + std::to_string(i), "BEGIN CONTROL_DATA FILES\n f" +
                                                    std::to_string(i + 1) + "\nEND CONTROL_DATA\n");
  // The last file holds a plain block, so the chain itself is well formed and only the lack of
  // units can stop it. Units 7 to 1000 are 994, less the two taken leaves 992, so f1 to f992 open
  // and f993 fails; the depth must be at least 993 for that.
  files.emplace_back("f" + std::to_string(depth), "BEGIN CONTROL_DATA\nEND CONTROL_DATA\n");
  return files;
}

// Covers blocks that name other files to read: a file already open, missing or impossible to open,
// and faults met inside a file that did open.
TEST(InputErrors, StopsOfTheFilesFormat) {
  // In the pair that name each other, one.txt is still open while two.txt is read, so the second
  // request for one.txt is the one refused. End of file inside the block leaves an empty name,
  // reported as a file that does not exist. The fault in inner.txt is signed UTL_READLIST, not
  // UTL_READBLOCKFILES, because the block in that file is in keywords form.
  const StopCase cases[] = {
      {"file naming the main input file",
       "BEGIN CONTROL_DATA FILES\n main.in\nEND CONTROL_DATA\n",
       {},
       kDefaultOptions + "\n *** Error opening file \"main.in\" \n"
                         " File is already open -- STOP EXECUTION (UTL_READBLOCKFILES)\n",
       ""},
      {"files naming each other",
       kQuiet + "BEGIN CONTROL_DATA FILES\n one.txt\nEND CONTROL_DATA\n",
       {{"one.txt", "BEGIN CONTROL_DATA FILES\n two.txt\nEND CONTROL_DATA\n"},
        {"two.txt", "BEGIN CONTROL_DATA FILES\n one.txt\nEND CONTROL_DATA\n"}},
       "\n *** Error opening file \"one.txt\" \n"
       " File is already open -- STOP EXECUTION (UTL_READBLOCKFILES)\n",
       ""},
      {"file that does not exist",
       kQuiet + "BEGIN CONTROL_DATA FILES\n \"no file.txt\" other words\nEND CONTROL_DATA\n",
       {},
       "\n *** ERROR: File \"no file.txt\" does not exist\n"
       " -- STOP EXECUTION (UTL_READBLOCKFILES)\n",
       ""},
      {"end of file inside the block",
       kQuiet + "BEGIN CONTROL_DATA FILES\n",
       {},
       "\n *** ERROR: File \"\" does not exist\n -- STOP EXECUTION (UTL_READBLOCKFILES)\n",
       ""},
      {"file that cannot be opened",
       kQuiet + "BEGIN CONTROL_DATA FILES\n adir\nEND CONTROL_DATA\n",
       {},
       "\n *** Error opening file \"adir\" \n -- STOP EXECUTION (UTL_READBLOCKFILES)\n",
       ""},
      {"more nested files than units", kQuiet + "BEGIN CONTROL_DATA FILES\n f1\nEND CONTROL_DATA\n",
       nested_files(1000),
       "\n *** Error opening file \"f993\" \n -- STOP EXECUTION (UTL_READBLOCKFILES)\n", ""},
      {"END line of another block",
       kQuiet + "BEGIN CONTROL_DATA FILES\nEND OPTIONS\n",
       {},
       "\n *** Error reading \"CONTROL_DATA\" block.  BLOCKLABEL on END line does\n"
       " not match BLOCKLABEL on BEGIN line.  Last line read was:\n"
       " END OPTIONS\n"
       " -- STOP EXECUTION (UTL_READBLOCKFILES)\n",
       ""},
      // The other block is passed over with its note; the wanted one is not
      // there.
      {"named file without the block",
       "BEGIN OPTIONS\n VERBOSE=2\nEND OPTIONS\nBEGIN CONTROL_DATA FILES\n other.txt\n"
       "END CONTROL_DATA\n",
       {{"other.txt", "BEGIN OUTPUT\n X=1\nEND OUTPUT\n"}},
       kNotesHelp + " NOTE: Input block named \"OUTPUT\" will be ignored.\n"
                    "\n *** ERROR (UTL_READBLOCK): End-of-file encountered while looking for\n"
                    " CONTROL_DATA block\n",
       "kalvorin: warning: unknown block \"OUTPUT\" (file \"other.txt\", line 1) is not read\n"},
      // An error inside a named file is reported as in the main file.
      {"error inside a named file",
       kQuiet + "BEGIN CONTROL_DATA FILES\n inner.txt\nEND CONTROL_DATA\n",
       {{"inner.txt", "BEGIN CONTROL_DATA\n OUTNAME=x\nEND CONTROL\n"}},
       "\n *** Error reading \"CONTROL_DATA\" block.  BLOCKLABEL on END line does\n"
       " not match BLOCKLABEL on BEGIN line.  Last line read was:\n"
       " END CONTROL\n"
       " -- STOP EXECUTION (UTL_READLIST)\n",
       ""},
  };
  for (const StopCase& c : cases) expect_stop(c);
}

// Stops of the filters and the word primitives that only later blocks
// reach: the messages end KALVORIN.out, after the echoes of the blocks
// read before.
TEST(InputErrors, StopsReachedFromLaterBlocks) {
  // Unlike StopCase, it holds only the end of the output, so that the echoes of the earlier blocks
  // need not be spelled out.
  struct Case {
    const char* name;
    std::string blocks;  // after the parameters
    // Text of cov.mat; empty for the case whose blocks do not name that file.
    std::string matrix_file;
    // Has to be the very last text of KALVORIN.out: anything written after it fails the case.
    std::string tail;
  };
  const std::string matrix_files = "BEGIN MATRIX_FILES\n MATRIXFILE=cov.mat\nEND MATRIX_FILES\n";
  // The names have to agree across the pieces: h1 belongs to the group heads, heads asks for covA,
  // and the cov.mat texts define a matrix called covA. One observation goes with a matrix of 1 by
  // 1.
  const std::string correlated =
      "BEGIN OBSERVATION_GROUPS\n GROUPNAME=heads COVMATRIX=covA\nEND OBSERVATION_GROUPS\n"
      "BEGIN OBSERVATION_DATA\n OBSNAME=h1 OBSVALUE=1 GROUPNAME=heads\nEND OBSERVATION_DATA\n";
  // Each case has one fault. The NMATRICES case comes with a well-formed cov.mat, so the word
  // "one" is what stops it; in the dimension case the first 1 is good and the second word, "1x",
  // is the one named.
  const Case cases[] = {
      {"observed value that is not a number",
       "BEGIN OBSERVATION_DATA\n OBSNAME=o1 OBSVALUE=abc STATISTIC=1 STATFLAG=SD\n"
       "END OBSERVATION_DATA\n",
       "",
       "\n *** ERROR: For keyword \"OBSVALUE\" the value \"abc\"\n"
       " can't be interpreted as a DOUBLE PRECISION -- (UTL_FILTER_D)\n"},
      {"number of matrices that is not an integer",
       correlated + "BEGIN MATRIX_FILES\n MATRIXFILE=cov.mat NMATRICES=one\nEND MATRIX_FILES\n",
       "COMPLETEMATRIX covA\n1 1\n1.0\n",
       "\n *** ERROR: For keyword \"NMATRICES\" the value \"one\"\n"
       " can't be interpreted as an INTEGER -- (UTL_FILTER_I)\n"},
      // The word, the file and the line are named.
      {"matrix dimension that is not an integer", correlated + matrix_files,
       "COMPLETEMATRIX covA\n1 1x\n1.0\n",
       "\n FILE \"cov.mat\": ERROR CONVERTING \"1x\" TO AN INTEGER IN LINE:\n 1 1x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Inside the loop, so that the main.in and cov.mat of one case are not left for the next.
    TempDir dir;
    // The commands and one parameter come first and are valid, which lets the program get as far
    // as the blocks of the case.
    write_file("main.in",
               kQuietControl +
                   "BEGIN MODEL_COMMAND_LINES\n COMMAND=run\nEND MODEL_COMMAND_LINES\n"
                   "BEGIN PARAMETER_DATA\n PARAMNAME=a STARTVALUE=1\nEND PARAMETER_DATA\n" +
                   c.blocks);
    write_file("cov.mat", c.matrix_file);
    ProgramRun run = run_kalvorin("main.in");
    EXPECT_EQ(run.exit_status, 1);
    // Guards the subtraction below. Sizes are unsigned, so output shorter than the tail would give
    // a huge start position and substr would throw. Being an ASSERT, it also ends the test, and
    // the remaining cases are not run.
    ASSERT_GE(run.output.size(), c.tail.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - c.tail.size()), c.tail) << run.output;
    // Only standard output is looked at here; expect_stop also compares the warnings of standard
    // error.
    EXPECT_EQ(run.console, "");
  }
}

}  // namespace
}  // namespace kalvorin::testing
