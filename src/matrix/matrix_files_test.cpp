/*
 * Runs UTL_READMATRIX_CDM on small matrix files written to a temporary directory, and checks the
 * matrix it builds, the echo it prints and the messages it leaves when it stops. The fixture
 * writes the text, opens it on one unit and opens an output file on another; its helpers then read
 * a matrix or expect a stop. Output is mostly compared line by line, blanks included, so a change
 * of wording or column width in the readers shows up here. Tests that loop over cases share one
 * context, so both units must be closed before the next case opens them. The memory-limit cases
 * run in child processes instead.
 */
#include "matrix/matrix_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

#include "base/run_settings.h"
#include "base/stop.h"
#include "matrix/array_io.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

// Also appears in expected messages as "30", and one control record below names unit 30 to read
// from the matrix file itself.
constexpr int kMatrixUnit = 30;
constexpr int kOutUnit = 20;

// Holds the context, its two units and the directory for one test. GoogleTest makes a new fixture
// for each test, so open units and files do not carry over between tests, only between the cases
// of a loop.
class MatrixFilesTest : public ::testing::Test {
 protected:
  // Opens TEXT as the matrix file and the output file.
  void open_files(const std::string& text) {
    testing::write_file(dir_.file("m.txt"), text);
    // A failed ASSERT returns from this helper only; the calling test goes on, with the failure
    // recorded.
    ASSERT_EQ(ctx_.units.open(kMatrixUnit, dir_.file("m.txt"), FileStatus::kOld, FileAction::kRead),
              0);
    // kReplace starts the output file afresh, so a case sees just its own lines.
    ASSERT_EQ(
        ctx_.units.open(kOutUnit, dir_.file("out.txt"), FileStatus::kReplace, FileAction::kWrite),
        0);
  }

  // Output file lines, after closing every unit.
  std::vector<std::string> output() {
    // Closed before reading so that the file is complete, which also frees the unit for the next
    // open_files. The matrix unit stays open, and loops over cases close it themselves.
    ctx_.units.close(kOutUnit);
    return testing::read_lines(dir_.file("out.txt"));
  }

  // Reads one matrix from TEXT.
  CDMATRIX read_one(const std::string& text) {
    open_files(text);
    CDMATRIX a;
    // An unexpected stop becomes a test failure that shows the reader's own messages. The matrix
    // is returned even then, so later checks in the test may fail as well.
    try {
      UTL_READMATRIX_CDM(ctx_, kMatrixUnit, kOutUnit, a);
    } catch (const StopRequest&) {
      std::string messages;
      for (const std::string& line : output()) messages += line + "\n";
      ADD_FAILURE() << "the read stopped:\n" << messages;
    }
    return a;
  }

  // Output of a read from TEXT that must stop the run.
  std::vector<std::string> stop_output(const std::string& text, int reads = 1) {
    open_files(text);
    CDMATRIX a;
    ::testing::internal::CaptureStdout();
    // The throw may come from any of the reads. With reads = 2, the comparison of messages in the
    // caller is what shows that the second one stopped.
    EXPECT_THROW(for (int i = 0; i < reads; ++i) UTL_READMATRIX_CDM(ctx_, kMatrixUnit, kOutUnit, a),
                 StopRequest);
    // Pushes buffered text into the capture before it ends. What was captured is dropped: only the
    // output file is compared.
    std::fflush(stdout);
    ::testing::internal::GetCapturedStdout();
    return output();
  }

  testing::TempDir dir_;  // made first, so that the context closes its files before it goes
  // Declared before ctx_, which is constructed from it and, as the later member, is destroyed
  // first.
  SystemEnv system_;
  RunContext ctx_{system_};
};

// Expands a matrix to all its elements, column by column: element (i, j), counted from 1, is at
// index (j - 1) * NR + i - 1. Expected values in the tests are therefore written column-major.
std::vector<double> full(RunContext& ctx, const CDMATRIX& a) {
  std::vector<double> array(static_cast<std::size_t>(a.NR) * a.NC);
  UTL_CDMATRIX2ARR_D(ctx, array, a);
  return array;
}

TEST_F(MatrixFilesTest, ExampleFileWithTwoMatrices) {
  open_files(
      "# heads, group A\n"
      "COMPLETEMATRIX covA\n"
      "2 2\n"
      "1.0 0.5\n"
      "0.5 2.0\n"
      "COMPRESSEDMATRIX covB\n"
      "2 3 3 CONTROLRECORD\n"
      "INTERNAL 1.0 (FREE) -1\n"
      "1 4.0 9 4.0\n");
  CDMATRIX a, b;
  // Both reads use the same open unit. The first must stop right after its last row, or the second
  // would not find its keyword line.
  UTL_READMATRIX_CDM(ctx_, kMatrixUnit, kOutUnit, a);
  UTL_READMATRIX_CDM(ctx_, kMatrixUnit, kOutUnit, b);
  EXPECT_EQ(a.ARRAYNAME, "covA");
  EXPECT_EQ(a.NNZ, 4);
  EXPECT_EQ(full(ctx_, a), (std::vector<double>{1.0, 0.5, 0.5, 2.0}));
  EXPECT_EQ(b.ARRAYNAME, "covB");
  EXPECT_EQ(b.NR, 3);
  EXPECT_EQ(b.NNZ, 2);
  EXPECT_EQ(b.IPOS, (std::vector<std::int64_t>{1, 9}));
  EXPECT_EQ(b.DVAL, (std::vector<double>{4.0, 4.0}));
  // Position 9 of a 3 by 3 matrix is (3, 3). Column 1 starts at entry 1, column 2 is empty and
  // column 3 starts at entry 2.
  EXPECT_EQ(b.ICOL, (std::vector<int>{1, 0, 2}));
  // Nothing is echoed: the first matrix has no control record and the second has print code -1.
  EXPECT_TRUE(output().empty());
}

TEST_F(MatrixFilesTest, CompleteMatrixValueForms) {
  // The OPEN/CLOSE record below gives this name without a directory, so relative names have to
  // resolve inside the temporary directory.
  testing::write_file(dir_.file("values.txt"), "1 2\n3 4\n");
  // With the format (1X,F4.1), column 1 is skipped and a field without a point gets one decimal: "
  // 10" reads as 1.0, while " 3.0" keeps its own point. The format has one value per line, so a
  // row of two takes two lines.
  const struct {
    const char* label;
    std::string body;            // after the keyword line
    // The rows "1 2" and "3 4" appear as {1, 3, 2, 4}. Elements that a slash leaves unread are 0,
    // as in {1, 3, 2, 0}.
    std::vector<double> values;  // column-major
    // A 2 by 2 echo has 8 lines: blank, name, underline, blank, column numbers, dots and two rows.
    std::size_t echo_lines;
  } cases[] = {
      {"rows over two lines, extra numbers ignored", "2 2\n1.0\n2.0 99\n3,4 5\n", {1, 3, 2, 4}, 0},
      {"repeat count", "2 2\n2*1.5\n3 4\n", {1.5, 3, 1.5, 4}, 0},
      {"slash ends a row early", "2 2\n1 2\n3 /\n", {1, 3, 2, 0}, 0},
      {"constant", "2 2 controlrecord\nCONSTANT 2.5\n", {2.5, 2.5, 2.5, 2.5}, 0},
      {"constant without value", "2 2 CONTROLRECORD\nCONSTANT\n", {0, 0, 0, 0}, 0},
      {"comments before the control record",
       "2 2 CONTROLRECORD\n\n# note\nCONSTANT 1\n",
       {1, 1, 1, 1},
       0},
      {"internal, no echo",
       "2 2 CONTROLRECORD\nINTERNAL 1.0 (FREE) -1\n1 2\n3 4\n",
       {1, 3, 2, 4},
       0},
      {"internal, multiplier 0 leaves the values",
       "2 2 CONTROLRECORD\nINTERNAL 0 (free) -1\n1 2\n3 4\n",
       {1, 3, 2, 4},
       0},
      {"internal, multiplier 2",
       "2 2 CONTROLRECORD\nINTERNAL 2 (FREE) -1\n1 2\n3 4\n",
       {2, 6, 4, 8},
       0},
      {"internal with echo", "2 2 CONTROLRECORD\nINTERNAL 1.0 (FREE)\n1 2\n3 4\n", {1, 3, 2, 4}, 8},
      {"open/close", "2 2 CONTROLRECORD\nOPEN/CLOSE 'values.txt' 1.0 (FREE) -1\n", {1, 3, 2, 4}, 0},
      {"fixed-field format",
       "2 2 CONTROLRECORD\nINTERNAL 1.0 (2F5.0) -1\n    1    2\n 3.00  4.0\n",
       {1, 3, 2, 4},
       0},
      {"implied decimals and a format running over lines",
       "2 2 CONTROLRECORD\nINTERNAL 1.0 '(1X,F4.1)' -1\n   10\n   20\n 3.0\n   40\n",
       {1, 3, 2, 4},
       0},
      {"fixed form, constant", "2 2 CONTROLRECORD\n         0       7.0\n", {7, 7, 7, 7}, 0},
      {"fixed form, multiplier without a point",
       "2 2 CONTROLRECORD\n         0        25\n",
       {25, 25, 25, 25},
       0},
      {"fixed form, values from the file's own unit",
       "2 2 CONTROLRECORD\n        30       1.0(FREE)" + std::string(22, ' ') + "-1\n1 2\n3 4\n",
       {1, 3, 2, 4},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CDMATRIX a = read_one("COMPLETEMATRIX m\n" + c.body);
    EXPECT_EQ(full(ctx_, a), c.values);
    // Besides counting the echo, this call closes the output unit; the next line closes the matrix
    // unit, so the next case can open both.
    EXPECT_EQ(output().size(), c.echo_lines);
    ctx_.units.close(kMatrixUnit);
  }
}

// The values arrive row by row but are stored column by column: only the
// nonzero ones, in position order, and an all-zero matrix keeps one spare
// entry.
TEST_F(MatrixFilesTest, CompleteMatrixKeepsItsNonzeroElementsInPositionOrder) {
  // The file gives 5 at (1, 3) before 7 at (3, 1), but by column the 7 comes first: positions are
  // (column - 1) * 3 + row, so 3 and 7.
  CDMATRIX a = read_one("COMPLETEMATRIX m\n3 3\n0 0 5\n0 0 0\n7 0 0\n");
  EXPECT_EQ(a.NNZ, 2);
  EXPECT_EQ(a.IPOS[0], 3);  // (3, 1)
  EXPECT_EQ(a.IPOS[1], 7);  // (1, 3)
  EXPECT_EQ(a.DVAL[0], 7.0);
  EXPECT_EQ(a.DVAL[1], 5.0);
  EXPECT_EQ(a.ICOL, (std::vector<int>{1, 0, 2}));
  // output() is not called in this test, so both units are closed by hand before read_one opens
  // them again.
  ctx_.units.close(kMatrixUnit);
  ctx_.units.close(kOutUnit);
  CDMATRIX zero = read_one("COMPLETEMATRIX z\n2 2\n0 0\n0 0\n");
  EXPECT_EQ(zero.NNZ, 0);
  // IDIM is the storage and NNZ the entries in use, so the spare entry makes them differ.
  EXPECT_EQ(zero.IDIM, 1);
  EXPECT_EQ(zero.IPOS[0], 1);
  EXPECT_EQ(zero.ICOL, (std::vector<int>{0, 0}));
}

TEST_F(MatrixFilesTest, InternalWithoutPrintCodeEchoesAsCode12) {
  // The control record ends after the format. Leaving out the print code is not the same as giving
  // -1, which would print nothing.
  read_one("COMPLETEMATRIX obs\n2 2 CONTROLRECORD\nINTERNAL 1.0 (FREE)\n1.5 -0.25\n0 2\n");
  const std::vector<std::string> lines = output();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "  obs");
  EXPECT_EQ(lines[2], "  ---");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "            1           2");
  // The 28 dots are 3 + 2 * 12 + 1, for two columns of width 12.
  EXPECT_EQ(lines[5], " " + std::string(28, '.'));
  // The blanks at the end of the line are part of the echo and are compared too.
  EXPECT_EQ(lines[6], "   1    1.500     -0.2500    ");
  EXPECT_EQ(lines[7], "   2    0.000       2.000    ");
}

TEST_F(MatrixFilesTest, KeywordLineForms) {
  // A long name is cut to 12 characters with its case kept, a missing name is empty, and quotes
  // allow a blank inside one. The keyword is accepted in any mix of case, after blank and comment
  // lines.
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"\n# comment\ncompletematrix Heads_Of_Layer_One\n1 1\n5\n", "Heads_Of_Lay"},
      {"CompleteMatrix\n1 1\n5\n", ""},
      {"COMPRESSEDMATRIX 'a name'\n1 1 1\n1 5.0 ignored words\n", "a name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CDMATRIX a = read_one(c.text);
    EXPECT_EQ(a.ARRAYNAME, c.name);
    EXPECT_EQ(full(ctx_, a), (std::vector<double>{5.0}));
    ctx_.units.close(kMatrixUnit);
    // Called only to close the output unit; its lines are not checked here.
    output();
  }
}

TEST_F(MatrixFilesTest, CompressedMatrixForms) {
  // The second pair is split over two lines, as values behind a control record may be. With the
  // multiplier 2 the values become 8 and 10.
  testing::write_file(dir_.file("pairs.txt"), "1 4.0\n9\n5.0\n");
  const struct {
    const char* label;
    const char* text;
    std::vector<std::int64_t> ipos;
    std::vector<double> dval;
    // Entry number that starts each column, 0 for an empty one. In a 2 by 2 matrix, positions 1, 2
    // and 4 lie in columns 1, 1 and 2, which gives {1, 3}.
    std::vector<int> icol;
  } cases[] = {
      {"entries 1 and 9", "COMPRESSEDMATRIX c\n2 3 3\n1 4.0\n9 5.0\n", {1, 9}, {4, 5}, {1, 0, 2}},
      {"multiplier 0 gives zeros",
       "COMPRESSEDMATRIX c\n2 3 3 CONTROLRECORD\nINTERNAL 0 (FREE) -1\n1 4.0\n9 4.0\n",
       {1, 9},
       {0, 0},
       {1, 0, 2}},
      {"pairs spread over lines",
       "COMPRESSEDMATRIX c\n3 2 2 CONTROLRECORD\nINTERNAL 2 (FREE) -1\n1\n1.5 2 2.5\n4 3\n",
       {1, 2, 4},
       {3, 5, 6},
       {1, 3}},
      {"open/close",
       "COMPRESSEDMATRIX c\n2 3 3 CONTROLRECORD\nopen/close pairs.txt 2 (FREE) -1\n",
       {1, 9},
       {8, 10},
       {1, 0, 2}},
      {"fixed-field pairs",
       "COMPRESSEDMATRIX c\n2 2 2 CONTROLRECORD\nINTERNAL 1 \"(I5,F10.0)\" -1\n    1       1.5\n   "
       " 4        2.\n",
       {1, 4},
       {1.5, 2},
       {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const CDMATRIX a = read_one(c.text);
    // With multiplier 0 both values are zero and still count, unlike the zeros of a complete
    // matrix.
    EXPECT_EQ(a.NNZ, static_cast<int>(c.ipos.size()));
    EXPECT_EQ(a.IPOS, c.ipos);
    EXPECT_EQ(a.DVAL, c.dval);
    EXPECT_EQ(a.ICOL, c.icol);
    EXPECT_FALSE(ctx_.units.is_open(7));  // a named file is closed again
    ctx_.units.close(kMatrixUnit);
    output();
  }
}

TEST_F(MatrixFilesTest, CompressedEchoUsesThePrintCode) {
  // Position 4 of a 2 by 2 matrix is (2, 2). The two elements that the file does not give are
  // echoed as 0.00.
  read_one("COMPRESSEDMATRIX cmp\n2 2 2 CONTROLRECORD\nINTERNAL 1 (FREE) 4\n1 1.5 4 -0.25\n");
  const std::vector<std::string> lines = output();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "  cmp");
  EXPECT_EQ(lines[4], "           1       2");
  // Written as 3 + 2 * 8 + 1, since print code 4 uses columns of width 8 where the default echo
  // above uses 12.
  EXPECT_EQ(lines[5], " " + std::string(3 + 16 + 1, '.'));
  EXPECT_EQ(lines[6], "   1     1.50    0.00");
  EXPECT_EQ(lines[7], "   2     0.00   -0.25");
}

TEST_F(MatrixFilesTest, MessagesOfTheFormat) {
  // The message pads the keyword to 16 characters, so the empty keyword at the end of a file shows
  // as 16 blanks.
  const std::string blank16(16, ' ');
  const struct {
    const char* label;
    std::string text;
    // Two for the file that holds a single matrix: the first read succeeds and the second meets
    // the end of the file.
    int reads;
    // The whole output file, so an extra line fails as well. Unit numbers fill 7 columns in most
    // messages but 6 in the end-of-file one, hence the different runs of blanks.
    std::vector<std::string> expected;
  } cases[] = {
      {"skyline",
       "SKYLINEMATRIX s\n",
       1,
       {" Error: Reading of matrix in SKYLINE format is not currently supported.",
        " Error is in file opened on unit      30 (UTL_READMATRIX_CDM)"}},
      {"unknown keyword",
       "DIAGONALMATRIX d\n",
       1,
       {" Error reading file opened on unit      30:",
        " Expected matrix-format keyword, either: COMPLETEMATRIX or COMPRESSEDMATRIX,",
        " but read: \"DIAGONALMATRIX  \".  (UTL_READMATRIX_CDM)"}},
      {"one matrix more than the file holds",
       "COMPLETEMATRIX a\n1 1\n1\n",
       2,
       {" Error reading file opened on unit      30:",
        " Expected matrix-format keyword, either: COMPLETEMATRIX or COMPRESSEDMATRIX,",
        " but read: \"" + blank16 + "\".  (UTL_READMATRIX_CDM)"}},
      {"compressed control record starting with CONSTANT",
       "COMPRESSEDMATRIX c\n1 1 1 CONTROLRECORD\nCONSTANT 1.0\n",
       1,
       {" Error reading compressed matrix \"c\" (UTL_READ_CMPMATRIX_CDM)",
        " Control record must start with one of: \"INTERNAL\", or \"OPEN/CLOSE\"."}},
      {"no control record after the dimension line",
       "COMPLETEMATRIX a\n1 1 CONTROLRECORD\n\n",
       1,
       {"", " *** ERROR: End-of-file encountered while attempting to read:", " a",
        " from unit     30"}},
      {"unmatched quotes in the name",
       "COMPLETEMATRIX 'a\n1 1\n1\n",
       1,
       {" *** ERROR: Unmatched quotes in line:", " COMPLETEMATRIX 'a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(stop_output(c.text, c.reads), c.expected);
    ctx_.units.close(kMatrixUnit);
  }
}

// Bad data names the file and the line.
TEST_F(MatrixFilesTest, BadDataNamesFileAndLine) {
  // Messages give the path as it was passed to open, so the expected text is built from the same
  // call.
  const std::string file = dir_.file("m.txt");
  // Must exist, so that the OPEN/CLOSE case with the format (F5) fails on its format and not on a
  // missing file.
  testing::write_file(dir_.file("values.txt"), "1\n");
  const struct {
    const char* label;
    // The long lines just pass the limit of 2000 characters. "1", 1999 blanks and "2" make 2001,
    // so a cut would drop the second value; in the entry line a cut would leave only zeros of a
    // number that ends in 2.5.
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"comment taken as the dimension line",
       "COMPLETEMATRIX a\n# 2 2\n1 0\n0 1\n",
       {"", " FILE \"" + file + "\": ERROR CONVERTING \"#\" TO AN INTEGER IN LINE:", " # 2 2"}},
      {"word where a number belongs",
       "COMPLETEMATRIX a\n2 2\n1 0\n0 x1\n",
       {"", " ERROR: Cannot read \"x1\" as a number of matrix \"a\"",
        " Line 4 of file \"" + file + "\""}},
      {"file ends early",
       "COMPLETEMATRIX a\n2 2\n1 0\n0\n",
       {"", " ERROR: End of file while reading matrix \"a\"", " Line 4 of file \"" + file + "\""}},
      {"file named in OPEN/CLOSE missing",
       "COMPLETEMATRIX a\n1 1 CONTROLRECORD\nOPEN/CLOSE missing.txt 1.0 (FREE) -1\n",
       {"", " ERROR: Cannot open file \"missing.txt\" named in an OPEN/CLOSE control record",
        " Line 3 of file \"" + file + "\""}},
      {"entries out of order",
       "COMPRESSEDMATRIX c\n2 2 2\n3 1.0\n2 1.0\n",
       {"",
        " ERROR: Entry 2 of compressed matrix \"c\" has position 2, not above the position "
        "of the entry before it",
        " Line 4 of file \"" + file + "\""}},
      {"entry outside the matrix",
       "COMPRESSEDMATRIX c\n1 2 2 CONTROLRECORD\nINTERNAL 1 (FREE) -1\n5 1.0\n",
       {"", " ERROR: Entry 1 of compressed matrix \"c\" has position 5, outside the 2 by 2 matrix",
        " Line 4 of file \"" + file + "\""}},
      {"more entries than elements",
       "COMPRESSEDMATRIX c\n5 2 2\n1 1\n2 1\n3 1\n4 1\n5 1\n",
       {"", " ERROR: The 5 entries of compressed matrix \"c\" are more than its 2 by 2 elements",
        " Line 2 of file \"" + file + "\""}},
      // Found by fuzzing: the index of 2^31 - 1 columns took 8 GB.
      {"columns far beyond any problem",
       "COMPRESSEDMATRIX c\n 0 12 2147483647 1\n1 1.0\n",
       {"", " ERROR: The 12 rows and 2147483647 columns of compressed matrix \"c\" are more than"
            " the 10000000 that a matrix may have",
        " Line 2 of file \"" + file + "\""}},
      {"entry line with a position only",
       "COMPRESSEDMATRIX c\n1 2 2\n3\n",
       {"", " ERROR: Too few values in the line for compressed matrix \"c\"",
        " Line 3 of file \"" + file + "\""}},
      {"position that is no integer",
       "COMPRESSEDMATRIX c\n1 2 2\n1.5 2.0\n",
       {"", " ERROR: Cannot read \"1.5\" as an integer of compressed matrix \"c\"",
        " Line 3 of file \"" + file + "\""}},
      {"unusable format",
       "COMPLETEMATRIX a\n1 1 CONTROLRECORD\nINTERNAL 1 (10Q5) -1\n1\n",
       {"", " ERROR: Cannot read a with the format \"(10Q5)\"",
        " Line 3 of file \"" + file + "\""}},
      {"null value between two commas",
       "COMPLETEMATRIX a\n1 2\n1,,2\n",
       {"", " ERROR: Missing value before a comma in column 3 of matrix \"a\"",
        " Line 3 of file \"" + file + "\""}},
      {"fixed field that does not read",
       "COMPLETEMATRIX a\n1 2 CONTROLRECORD\nINTERNAL 1 (2F5.0) -1\n  1.0  abc\n",
       {"", " ERROR: Cannot read \"  abc\" as a number in columns 6-10 of a",
        " Line 4 of file \"" + file + "\""}},
      {"fixed field past the end of the line",
       "COMPLETEMATRIX a\n1 2 CONTROLRECORD\nINTERNAL 1 (2F5.0) -1\n  1.0\n",
       {"", " ERROR: The value of edit F5.0 is missing: the line ends before column 6 of a",
        " Line 4 of file \"" + file + "\""}},
      {"format giving a real field for a position",
       "COMPRESSEDMATRIX c\n1 2 2 CONTROLRECORD\nINTERNAL 1 (2F5.0) -1\n    1  2.0\n",
       {"",
        " ERROR: Format (2F5.0) gives the real edit F5.0 for an integer value in columns "
        "1-5 of compressed matrix \"c\"",
        " Line 4 of file \"" + file + "\""}},
      {"slash before the last pair is complete",
       "COMPRESSEDMATRIX c\n2 2 2 CONTROLRECORD\nINTERNAL 1 (FREE) -1\n1 1.0 4 /\n",
       {"",
        " ERROR: A slash ends the values of compressed matrix \"c\" before entry 2 is "
        "complete",
        " Line 4 of file \"" + file + "\""}},
      {"compressed pairs ending early",
       "COMPRESSEDMATRIX c\n2 2 2 CONTROLRECORD\nINTERNAL 1 (FREE) -1\n1 1.0\n4\n",
       {"", " ERROR: End of file while reading compressed matrix \"c\"",
        " Line 5 of file \"" + file + "\""}},
      {"slash in an entry line",
       "COMPRESSEDMATRIX c\n1 2 2\n3 /\n",
       {"", " ERROR: Too few values in the line for compressed matrix \"c\"",
        " Line 3 of file \"" + file + "\""}},
      {"unusable format of an OPEN/CLOSE record names the record",
       "COMPLETEMATRIX a\n1 1 CONTROLRECORD\nOPEN/CLOSE values.txt 1 (F5) -1\n",
       {"", " ERROR: Cannot read a with the format \"(F5)\"", " Line 3 of file \"" + file + "\""}},
      {"fixed control record naming a unit that is not open",
       "COMPLETEMATRIX a\n1 1 CONTROLRECORD\n        55       1.0(FREE)\n",
       {"", " ERROR: Unit 55 named in the array control record for a is not open for reading",
        " Line 3 of file \"" + file + "\""}},
      // A cut would lose the values past it without a word.
      {"value line longer than an input line",
       "COMPLETEMATRIX a\n1 2\n1" + std::string(1999, ' ') + "2\n",
       {"", " ERROR: A line longer than 2000 characters in the values of matrix \"a\"",
        " Line 3 of file \"" + file + "\""}},
      {"entry line longer than an input line",
       "COMPRESSEDMATRIX c\n1 2 2\n1 " + std::string(1998, '0') + "2.5\n",
       {"", " ERROR: A line longer than 2000 characters in compressed matrix \"c\"",
        " Line 3 of file \"" + file + "\""}},
      {"long word that does not read, shown cut",
       "COMPLETEMATRIX a\n1 1\n1" + std::string(1500, 'x') + "\n",
       {"", " ERROR: Cannot read \"1" + std::string(39, 'x') + "...\" as a number of matrix \"a\"",
        " Line 3 of file \"" + file + "\""}},
      {"fixed control record that does not read",
       "COMPLETEMATRIX a\n1 1 CONTROLRECORD\n        3x       1.0\n",
       {"", " ERROR READING ARRAY CONTROL RECORD FOR a:", "         3x       1.0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(stop_output(c.text), c.expected);
    ctx_.units.close(kMatrixUnit);
  }
}

// Reads the matrix file TEXT under an address-space limit of 256 MB; true
// when the read stops with EXPECTED in the output file.
bool stops_under_memory_limit(RunContext& ctx, const std::string& text,
                              const std::string& expected) {
  // 256 << 20 is 268435456 bytes, set as both the soft and the hard limit. An ordinary process
  // cannot raise its hard limit again, so this function belongs in a child process.
  const rlimit limit{256u << 20, 256u << 20};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
  testing::write_file("m.txt", text);
  if (ctx.units.open(kMatrixUnit, "m.txt", FileStatus::kOld, FileAction::kRead) != 0 ||
      ctx.units.open(kOutUnit, "out.txt", FileStatus::kReplace, FileAction::kWrite) != 0)
    return false;
  CDMATRIX a;
  try {
    UTL_READMATRIX_CDM(ctx, kMatrixUnit, kOutUnit, a);
  } catch (const StopRequest&) {
    // Closed first, so that the messages are in the file when it is read back.
    ctx.units.close(kOutUnit);
    // The text must match because a failed allocation can also end in StopRequest, with a
    // different message. That must not count as a pass.
    return testing::read_file("out.txt").find(expected) != std::string::npos;
  }
  // A read that finishes without stopping is a failure too.
  return false;
}

// A dimension line claims no storage: the values claim it as they arrive,
// so a file that ends after its dimension line stops at its end, however
// large a matrix it announced (each of these took gigabytes).
TEST_F(MatrixFilesTest, StorageGrowsWithTheValuesNotTheDimensions) {
  if (testing::kAddressSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unbounded address space";
  // 50000 by 50000 doubles would take 20 GB, and 2000000000 entries at 16 bytes each 32 GB, far
  // over the limit. The shapes still pass the checks on the dimension line: 50000 columns are
  // under the 10000000 allowed, and 2e9 entries are fewer than 2.5e9 elements. So the stop comes
  // from the missing values.
  const struct {
    const char* label;
    std::string text;
    std::string expected;
  } cases[] = {
      {"complete", "COMPLETEMATRIX a\n50000 50000\n1 2\n",
       " ERROR: End of file while reading matrix \"a\""},
      {"complete behind a control record",
       "COMPLETEMATRIX a\n50000 50000 CONTROLRECORD\nINTERNAL 1 (FREE) -1\n1 2\n",
       " ERROR: End of file while reading a"},
      {"compressed", "COMPRESSEDMATRIX c\n2000000000 50000 50000\n1 1.0\n",
       " ERROR: End of file while reading compressed matrix \"c\""},
      {"compressed behind a control record",
       "COMPRESSEDMATRIX c\n2000000000 50000 50000 CONTROLRECORD\nINTERNAL 1 (FREE) -1\n1 1.0\n",
       " ERROR: End of file while reading compressed matrix \"c\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The child exits with 0 when the expected stop was found and 3 otherwise. The memory limit
    // and the units it opens stay in the child, so the next case needs no closing here.
    EXPECT_EXIT(std::_Exit(stops_under_memory_limit(ctx_, c.text, c.expected) ? 0 : 3),
                ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(MatrixFilesTest, PositionsBeyondThirtyTwoBits) {
  // 50000 x 50000 holds 2.5e9 elements: the last one's position needs 64 bits.
  const CDMATRIX a = read_one(
      "COMPRESSEDMATRIX big\n2 50000 50000 CONTROLRECORD\nINTERNAL 1 (FREE) -1\n"
      "2499950001 1.5 2500000000 2.5\n");
  EXPECT_EQ(a.IPOS, (std::vector<std::int64_t>{2499950001LL, 2500000000LL}));
  EXPECT_EQ(a.DVAL, (std::vector<double>{1.5, 2.5}));
  ASSERT_EQ(a.ICOL.size(), 50000u);
  // Both entries lie in column 50000: (2499950001 - 1) / 50000 and (2500000000 - 1) / 50000 are
  // both 49999 in whole numbers, counted from 0. The first of them is entry 1, and column 49999
  // stays empty.
  EXPECT_EQ(a.ICOL[49999], 1);
  EXPECT_EQ(a.ICOL[49998], 0);
}

TEST_F(MatrixFilesTest, UnitMustBeOpenForReading) {
  // Opens the output file alone, since these reads must stop before any matrix line is read.
  ASSERT_EQ(
      ctx_.units.open(kOutUnit, dir_.file("out.txt"), FileStatus::kReplace, FileAction::kWrite), 0);
  CDMATRIX a;
  EXPECT_THROW(UTL_READMATRIX_CDM(ctx_, 31, kOutUnit, a), StopRequest);
  // Open, but for writing, so it passes the check for an open unit and stops at the one for
  // reading.
  EXPECT_THROW(UTL_READMATRIX_CDM(ctx_, kOutUnit, kOutUnit, a), StopRequest);
  EXPECT_THROW(UTL_READMATRIX_CDM(ctx_, 5000, kOutUnit, a), StopRequest);
  // The messages of all three stops collect in one file, in the order of the calls; the second
  // stop writes two lines.
  EXPECT_EQ(output(), (std::vector<std::string>{
                          " Error: Unit      31 not opened (UTL_READMATRIX_CDM)",
                          " Error: File not opened for reading",
                          " on unit      20 (UTL_READMATRIX_CDM)",
                          " Error: Unit    5000 does not exist (UTL_READMATRIX_CDM)",
                      }));
}

}  // namespace
}  // namespace kalvorin
