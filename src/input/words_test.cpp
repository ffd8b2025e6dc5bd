// Tests of the line, word and token primitives and the unit allocators.
#include "input/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_settings.h"
#include "base/stop.h"
#include "platform/console.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::read_lines;
using testing::TempDir;
using testing::write_file;

// Tests of the word routines on a context that the base class supplies. By convention unit 10
// takes output and unit 20 gives input, which is why these numbers recur in the WordRead values; a
// test that never calls open_files has both units free.
class WordsTest : public testing::ContextTest {
 protected:

  // Opens the output file on unit 10 and `text` as an input file on unit 20.
  void open_files(const std::string& input = "") {
    // kReplace empties out.txt, so a loop that calls this for each case sees only that case's
    // messages. A failed ASSERT leaves this helper only, not the test that called it.
    ASSERT_EQ(ctx.units.open(10, "out.txt", FileStatus::kReplace, FileAction::kWrite), 0);
    // The file has to exist before it is opened with kOld.
    write_file("data.txt", input);
    ASSERT_EQ(ctx.units.open(20, "data.txt", FileStatus::kOld, FileAction::kRead), 0);
  }
  std::vector<std::string> output() {
    // The unit is still open for writing, so its text is flushed before the file is read back by
    // name.
    ctx.units.flush(10);
    return read_lines("out.txt");
  }

  TempDir dir_;
};

// A word as the cursor reports it: columns count from 1, both ends belong to the word, and
// enclosing quotes lie outside them.
struct Word {
  std::string text;
  int istart;
  int istop;
};

// Every word of `line` until there is none.
std::vector<Word> all_words(std::string line, bool quotes, int length = kInputLineLength) {
  // Nothing is written or opened: a context of its own does.
  SystemEnv env;
  RunContext ctx(env);
  std::vector<Word> words;
  // The cursor keeps a reference to the line. The line is a by-value parameter, so the cursor
  // works on a local copy that lives as long as it does.
  WordCursor cursor{line};
  // The bound ends the loop even if a cursor stopped advancing.
  for (int guard = 0; guard < 20; ++guard) {
    UTL_NEXTWORD(ctx, {-1, 0, quotes, -1, length}, cursor);
    // The end is told by the columns and not by an empty text, because '' is a word with empty
    // text at columns 2..1. No real word can lie at the last column, since that one is reserved.
    if (cursor.istart == length && cursor.istop == length) break;
    words.push_back({cursor.word(), cursor.istart, cursor.istop});
  }
  return words;
}

TEST_F(WordsTest, WordsAndTheirColumns) {
  struct Case {
    const char* line;
    bool quotes;
    std::vector<Word> expected;
  };
  // With quotes on, "'a,b'c d" opens at column 1 and closes at 5, so the word is 2..4 and the
  // search resumes at 6, where "c" follows without a separator. With quotes off the comma in
  // column 3 splits it into 'a and b'c.
  const Case cases[] = {
      {"ab cd,ef", false, {{"ab", 1, 2}, {"cd", 4, 5}, {"ef", 7, 8}}},
      {"  ,,\tx\t,y", false, {{"x", 6, 6}, {"y", 9, 9}}},
      {"'a,b'c d", true, {{"a,b", 2, 4}, {"c", 6, 6}, {"d", 8, 8}}},
      {"'a,b'c d", false, {{"'a", 1, 2}, {"b'c", 4, 6}, {"d", 8, 8}}},
      {"\"x y\",z", true, {{"x y", 2, 4}, {"z", 7, 7}}},
      // An unterminated quote runs to the column before the reserved last one.
      {"'abc def", true, {{"abc def", 2, 1999}}},
      // An empty quoted word ends before it starts.
      {"'' x", true, {{"", 2, 1}, {"x", 4, 4}}},
      {"", false, {}},
      {"   ", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<Word> got = all_words(c.line, c.quotes);
    // ASSERT, because the loop below indexes both vectors with the same counter.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.expected[i].text);
      EXPECT_EQ(got[i].istart, c.expected[i].istart);
      EXPECT_EQ(got[i].istop, c.expected[i].istop);
    }
  }
}

TEST_F(WordsTest, EndOfLineAndColumnLimits) {
  std::string line = "ab cd";
  const WordRead plain{-1, 0, false};
  WordCursor cursor{line, 4};
  UTL_NEXTWORD(ctx, plain, cursor);
  // "cd" ends in column 5, and the search resumes one column beyond the separator that ends the
  // word: 5 + 2 = 7.
  EXPECT_EQ(cursor.nextcol, 7);
  // Past the last word the search ends at the line length.
  UTL_NEXTWORD(ctx, plain, cursor);
  EXPECT_EQ(cursor.istart, kInputLineLength);
  EXPECT_EQ(cursor.istop, kInputLineLength);
  EXPECT_EQ(cursor.nextcol, kInputLineLength);
  // A start column outside 1..length-1 finds nothing and is kept.
  for (int start : {0, -3, kInputLineLength}) {
    cursor.nextcol = start;
    UTL_NEXTWORD(ctx, plain, cursor);
    EXPECT_EQ(cursor.istart, kInputLineLength);
    EXPECT_EQ(cursor.nextcol, start);
  }
  // The last column is reserved: a line filling it loses its last character.
  std::vector<Word> words = all_words("abcdefgh", false, 6);
  // With length 6 the line is cut to "abcdef" and column 6 is then blanked. The word ends in
  // column 5, and the next start, 7, is out of range, so the second call finds nothing.
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, "abcde");
  EXPECT_EQ(words[0].istop, 5);
}

TEST_F(WordsTest, UpperCaseInPlace) {
  std::string line = "ab Cd-e 'xy'";
  WordCursor cursor{line, 4};
  UTL_NEXTWORD(ctx, {-1, 1, true}, cursor);
  // Only the columns of the word read change: "ab" lies before the start column and stays in lower
  // case. The line also keeps its length, since blanking the reserved column does not grow a
  // shorter line.
  EXPECT_EQ(line, "ab CD-E 'xy'");
  UTL_NEXTWORD(ctx, {-1, 1, true}, cursor);
  EXPECT_EQ(line, "ab CD-E 'XY'");
}

TEST_F(WordsTest, NumbersFromWords) {
  struct Case {
    const char* line;
    int ncode;
    double expected;
  };
  // Exactly 42 characters, the widest word that converts; the next test shows 43 failing. It is a
  // named string because the table keeps only a pointer to its text.
  const std::string digits42 = "1" + std::string(41, '0');
  // A missing word and an empty quoted one both read as 0 and are not errors.
  const Case cases[] = {
      {"42", 2, 42},
      {"  -7,", 2, -7},
      {"", 2, 0},
      {"''", 2, 0},
      {"+3", 2, 3},
      {"1.5d2", 3, 150},
      {"2E-3", 3, 0.002},
      {".5", 3, 0.5},
      {"-4.", 3, -4},
      {"7", 3, 7},
      {"", 3, 0},
      {"1.0D+1", 3, 10},
      {digits42.c_str(), 3, 1e41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = c.line;
    WordCursor cursor{line};
    // Starts away from every expected value, so that a result of 0 proves that the field was
    // written.
    WordValue number{-99, -99.0};
    UTL_NEXTWORD(ctx, {-1, c.ncode, true}, cursor, number);
    // A line reaches 2000 characters here only if an error flag was put into its last column; the
    // size is tested first to keep the index in range.
    EXPECT_NE(line.size() >= 2000 ? line[1999] : ' ', 'E');
    if (c.ncode == 2) {
      EXPECT_EQ(number.ivalue, static_cast<int>(c.expected));
    } else {
      EXPECT_DOUBLE_EQ(number.rvalue, c.expected);
    }
  }
}

TEST_F(WordsTest, SilentConversionErrorsFlagTheLastColumn) {
  struct Case {
    std::string line;
    int ncode;
  };
  // Words that fail for different reasons: a fraction or exponent for an integer, a value beyond a
  // 32-bit int, 43 characters, and an exponent without digits.
  const Case cases[] = {
      {"1.5", 2},   {"abc", 2}, {"99999999999", 2}, {"1e5", 2}, {std::string(43, '1'), 3},
      {"1.2.3", 3}, {"x", 3},   {"1e", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = c.line;
    WordCursor cursor{line};
    // Nonzero in both fields, because a flagged error must reset both and not just the one that
    // NCODE selects.
    WordValue number{5, 5.0};
    UTL_NEXTWORD(ctx, {-1, c.ncode, false}, cursor, number);
    // Setting column 2000 fills the short line with blanks up to there; the size is asserted
    // before that column is read.
    ASSERT_EQ(line.size(), 2000u);
    EXPECT_EQ(line[1999], 'E');
    EXPECT_EQ(number.ivalue, 0);
    EXPECT_EQ(number.rvalue, 0.0);
  }
  // The next call clears the flag again.
  std::string line = "1.5 2";
  WordCursor cursor{line};
  WordValue number;
  UTL_NEXTWORD(ctx, {-1, 2, false}, cursor, number);
  // The failed word still moved the cursor on, from column 1 to 5, so this call reads the 2. It
  // blanks the last column on entry, so a caller has to look at the flag before it reads another
  // word.
  UTL_NEXTWORD(ctx, {-1, 2, false}, cursor, number);
  EXPECT_EQ(line[1999], ' ');
  EXPECT_EQ(number.ivalue, 2);
}

TEST_F(WordsTest, ConversionErrorMessagesNameTheSource) {
  struct Case {
    int inunit;
    int ncode;
    const char* first_line;
  };
  // Unit 20 is open and goes by its file name. Unit 30 is not, so its number is shown four columns
  // wide. Units below 1 count as the keyboard.
  const Case cases[] = {
      {20, 2, " FILE \"data.txt\": ERROR CONVERTING \"1.5\" TO AN INTEGER IN LINE:"},
      {30, 3, " FILE UNIT   30: ERROR CONVERTING \"1.5x\" TO A DOUBLE PRECISION NUMBER IN LINE:"},
      {-1, 2, " KEYBOARD INPUT: ERROR CONVERTING \"1.5\" TO AN INTEGER IN LINE:"},
      {0, 3, " KEYBOARD INPUT: ERROR CONVERTING \"1.5x\" TO A DOUBLE PRECISION NUMBER IN LINE:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    renew_context();
    open_files();
    std::string line = c.ncode == 2 ? "  x=1  1.5   " : "  x=1  1.5x   ";
    // Column 6 lies just past "x=1", so 1.5 is the word that is converted, while the message still
    // shows the whole line.
    WordCursor cursor{line, 6};
    EXPECT_THROW(UTL_NEXTWORD(ctx, {10, c.ncode, false, c.inunit}, cursor), StopRequest);
    // The line is shown behind one added blank and without its trailing blanks.
    const std::vector<std::string> expected = {"", c.first_line,
                                               c.ncode == 2 ? "   x=1  1.5" : "   x=1  1.5x"};
    EXPECT_EQ(output(), expected);
  }
}

// Unit 20 has a file name here, but with IOUT 0 the message gives the unit number all the same.
TEST_F(WordsTest, ConversionErrorOnTheConsoleNamesTheUnit) {
  open_files();
  std::string line = "abc";
  WordCursor cursor{line};
  // Flushed before the capture so that earlier output stays out of it, and again before the text
  // is fetched so that nothing is left in the buffer.
  ctx.console.flush();
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(UTL_NEXTWORD(ctx, {0, 2, false, 20}, cursor), StopRequest);
  ctx.console.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n FILE UNIT   20: ERROR CONVERTING \"abc\" TO AN INTEGER IN LINE:\n abc\n");
}

TEST_F(WordsTest, Tokens) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
    std::vector<int> starts;
    int errors;
  };
  // In the first line the word NAME="a has one double quote, so b" is added and the token covers
  // columns 1-10. It keeps its quotes because it does not begin with one. "it's ok" never
  // balances: the token runs to the last word and one error is counted.
  const Case cases[] = {
      {"NAME=\"a b\" X=1", {"NAME=\"a b\"", "X=1"}, {1, 12}, 0},
      {"\"\" x", {"", "x"}, {1, 4}, 0},
      {"'a b,c' d", {"a b,c", "d"}, {1, 9}, 0},
      {"x='it''s' y", {"x='it''s'", "y"}, {1, 11}, 0},
      {"  'one'", {"one"}, {3}, 0},
      {"it's ok", {"it's ok"}, {1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    renew_context();
    open_files();
    std::string line = c.line;
    int nerr = 0;
    WordCursor cursor{line};
    std::vector<std::string> tokens;
    std::vector<int> starts;
    // Counts the calls instead of waiting for an empty result, because "\"\"" is a token whose
    // text is empty.
    for (std::size_t i = 0; i < c.tokens.size(); ++i) {
      tokens.push_back(UTL_NEXTTOKEN(ctx, {10, 0, false, 20}, cursor, nerr));
      starts.push_back(cursor.istart);
    }
    EXPECT_EQ(tokens, c.tokens);
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(nerr, c.errors);
    // Nothing follows the last token.
    EXPECT_EQ(UTL_NEXTTOKEN(ctx, {10, 0, false, 20}, cursor, nerr), "");
    std::vector<std::string> expected_output;
    if (c.errors > 0) expected_output = {" *** ERROR: Unmatched quotes in line:", " it's ok"};
    EXPECT_EQ(output(), expected_output);
  }
  // A negative output unit counts the error without writing it anywhere.
  renew_context();
  open_files();
  std::string line = "it's ok";
  int nerr = 0;
  WordCursor cursor{line};
  ::testing::internal::CaptureStdout();
  const std::string word = UTL_NEXTTOKEN(ctx, {-1, 0, false, 20}, cursor, nerr);
  ctx.console.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(nerr, 1);
  EXPECT_EQ(word, "it's ok");
  EXPECT_EQ(output(), std::vector<std::string>{});
}

TEST_F(WordsTest, SqueezeEquals) {
  struct Case {
    const char* in;
    const char* out;
  };
  // An "=" inside quotes stops the walk for the rest of the line, so "C = 3" after 'y = z' keeps
  // its blanks; quotes without an "=" do not stop it. An "=" that ends up in column 1 stops it as
  // well, hence "=5 A = 1".
  const Case cases[] = {
      {"A =1 B= 2 C  =  3", "A=1 B=2 C=3"},
      {"A = 1 = 2", "A=1=2"},
      {"X=\"a = b\" Y = 2", "X=\"a = b\" Y = 2"},
      {"A = 'x' B = 'y = z' C = 3", "A='x' B='y = z' C = 3"},
      {"X='a b' Y = 2", "X='a b' Y=2"},
      {" = 5 A = 1", "=5 A = 1"},
      {"A\t=\t 1", "A=1"},
      {"no equals here", "no equals here"},
      {"=", "="},
      {"A = ", "A="},
  };
  for (const Case& c : cases) {
    std::string line = c.in;
    UTL_SQUEEZE_EQUALS(line);
    EXPECT_EQ(line, c.out) << "from: " << c.in;
  }
}

TEST_F(WordsTest, CaseConversionAndComparison) {
  struct Case {
    const char* in;
    int direction;
    const char* out;
  };
  const Case cases[] = {
      {"Ab-cD 9_z", 1, "AB-CD 9_Z"},
      {"Ab-cD 9_z", -1, "ab-cd 9_z"},
      {"Ab-cD 9_z", 0, "Ab-cD 9_z"},
      {"name   ", 1, "NAME"},
  };
  for (const Case& c : cases) {
    std::string out;
    UTL_CASE(ctx, c.in, out, c.direction, 20);
    EXPECT_EQ(out, c.out);
  }
  std::string out;
  UTL_CASE(ctx, "abcd    ", out, 1, 4);  // trailing blanks do not count
  EXPECT_EQ(out, "ABCD");

  open_files();
  ctx.console.flush();
  ::testing::internal::CaptureStdout();
  // Five characters do not fit into four, and the routine stops instead of cutting the text.
  EXPECT_THROW(UTL_CASE(ctx, "abcde", out, 1, 4), StopRequest);
  ctx.console.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n STRING-LENGTH ERROR IN UTL_CASE\n");

  EXPECT_TRUE(UTL_SAMENAME("Param1  ", "PARAM1"));
  EXPECT_TRUE(UTL_SAMENAME("", "   "));
  EXPECT_FALSE(UTL_SAMENAME("param1", "param2"));
  // Leading blanks count; only trailing ones are ignored.
  EXPECT_FALSE(UTL_SAMENAME(" abc", "abc"));
}

TEST_F(WordsTest, SmallTextRoutines) {
  // Trailing blanks are dropped before the search, so they neither cause quoting nor end up inside
  // the quotes.
  EXPECT_EQ(UTL_QUOTEIFBLANK("my model.exe  "), "\"my model.exe\"");
  EXPECT_EQ(UTL_QUOTEIFBLANK("model.exe"), "model.exe");
  EXPECT_EQ(UTL_QUOTEIFBLANK(""), "");

  struct Blankout {
    const char* text;
    const char* part;
    const char* out;
  };
  // "##ab#" first becomes "  ab " and then loses its two leading blanks; the trailing one stays.
  const Blankout blankouts[] = {
      {"a,b,c", ",", "a b c"},
      {"##ab#", "#", "ab "},
      {"  ab", "#", "  ab"},  // no occurrence: no shift
      {"x", "x", ""},
  };
  for (const Blankout& b : blankouts) {
    std::string text = b.text;
    UTL_BLANKOUT(text, b.part);
    EXPECT_EQ(text, b.out) << b.text;
  }

  EXPECT_EQ(UTL_CHARS2TEXT(5, "abc  def", 10), "abc");
  EXPECT_EQ(UTL_CHARS2TEXT(8, "abcdefgh", 4), "abcd");
  EXPECT_EQ(UTL_CHARS2TEXT(20, "abc", 10), "abc");
  EXPECT_EQ(UTL_CHARS2TEXT(0, "abc", 10), "");
}

TEST_F(WordsTest, UnitAllocation) {
  EXPECT_EQ(UTL_NEXTUNIT(ctx), 10);
  EXPECT_EQ(UTL_FREEUNIT(ctx, 7, 1000), 7);
  write_file("f.txt", "x\n");
  // Leaves 9 as a gap, so a search from 7 finds 9 while UTL_NEXTUNIT, which starts at 10, gives
  // 12.
  for (int unit : {7, 8, 10, 11})
    ASSERT_EQ(ctx.units.open(unit, "f.txt", FileStatus::kOld, FileAction::kRead), 0);
  EXPECT_EQ(UTL_NEXTUNIT(ctx), 12);
  EXPECT_EQ(UTL_FREEUNIT(ctx, 7, 1000), 9);
  EXPECT_EQ(UTL_FREEUNIT(ctx, 10, 11), -1);
  EXPECT_EQ(UTL_FREEUNIT(ctx, 999, 1200), 999);
  EXPECT_EQ(UTL_FREEUNIT(ctx, 1001, 1200), -1);  // beyond the table: never free

  // Fills the rest of the range, so that both allocators run out: one returns -1, the other writes
  // its message and stops.
  for (int unit = 7; unit <= 1000; ++unit) {
    if (!ctx.units.is_open(unit)) {
      ASSERT_EQ(ctx.units.open(unit, "f.txt", FileStatus::kOld, FileAction::kRead), 0);
    }
  }
  EXPECT_EQ(UTL_FREEUNIT(ctx, 7, 1000), -1);
  ctx.console.flush();
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(UTL_NEXTUNIT(ctx), StopRequest);
  ctx.console.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " *** No more unit numbers to open files ***\n");
}

TEST_F(WordsTest, NextLineSkipsCommentsAndBlankLines) {
  for (int verbose : {3, 4}) {
    SCOPED_TRACE(verbose);
    renew_context();
    // The "#" in column 2 makes " #not a comment" an ordinary line, and its "\r" is removed. The
    // empty line and the one of blanks are skipped without an echo at either level.
    open_files("# first comment\n\n   \n #not a comment\r\n#\nlast\n");
    // Set after renew_context, which replaces the context that holds it.
    ctx.VERBOSE = verbose;
    std::string line;
    UTL_NEXTLINE(ctx, 20, 10, line);
    EXPECT_EQ(line, " #not a comment");
    UTL_NEXTLINE(ctx, 20, 10, line);
    EXPECT_EQ(line, "last");
    UTL_NEXTLINE(ctx, 20, 10, line);
    EXPECT_EQ(line, "");
    // Reading on past the end keeps giving an empty line.
    UTL_NEXTLINE(ctx, 20, 10, line);
    EXPECT_EQ(line, "");
    std::vector<std::string> echoed;
    if (verbose == 4) echoed = {"# first comment", "#"};
    EXPECT_EQ(output(), echoed);
  }
  // A unit that is not open reads as the end of a file.
  std::string line = "x";
  UTL_NEXTLINE(ctx, 55, 10, line);
  EXPECT_EQ(line, "");
}

TEST_F(WordsTest, NextLineCutsLongLinesWithoutPadding) {
  open_files("short\n" + std::string(60000, 'a') + "\n");
  std::string line;
  UTL_NEXTLINE(ctx, 20, 10, line);
  // The result has five characters: the length is an upper limit, not a width to fill.
  EXPECT_EQ(line, "short");
  UTL_NEXTLINE(ctx, 20, 10, line, kModelLineLength);
  EXPECT_EQ(line.size(), static_cast<std::size_t>(kModelLineLength));
  renew_context();
  open_files(std::string(2500, 'b') + "\n");
  UTL_NEXTLINE(ctx, 20, 10, line);
  EXPECT_EQ(line, std::string(2000, 'b'));
}

}  // namespace
}  // namespace kalvorin
