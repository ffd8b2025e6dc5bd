// Line, word and token primitives of all text input, case conversion, and
// the allocators of unit numbers.
//
// Columns are numbered from 1. A LINE argument stands for a text of fixed
// `length` (2000 for input files); characters beyond its size() are blanks.
#ifndef KALVORIN_INPUT_WORDS_H_
#define KALVORIN_INPUT_WORDS_H_

#include <string>
#include <string_view>

#include "base/run_context.h"

namespace kalvorin {

inline constexpr int kInputLineLength = 2000;
inline constexpr int kModelLineLength = 50000;

// The next line of INUNIT that is neither blank nor a comment ("#" in
// column 1), cut to LENGTH; blank at the end of the file or on a read error.
// Comment lines are echoed to IOUT when VERBOSE >= 4 and IOUT > 0.
void UTL_NEXTLINE(RunContext& ctx, int inunit, int iout, std::string& line,
                  int length = kInputLineLength);

// A reader's place on LINE: the column it reads from next and the columns
// ISTART..ISTOP of the word it read last (both LENGTH when there was none).
struct WordCursor {
  std::string& line;
  int nextcol = 1;
  int istart = 0;
  int istop = 0;

  // The last word read, without trailing blanks.
  std::string word() const;
};

// How a word is read. NCODE: 0 word only, 1 upper-cased in place, 2 read as
// integer, 3 read as double. A conversion error is written to IOUT naming
// INUNIT, or with IOUT < 0 flagged by an "E" in column LENGTH of the line.
struct WordRead {
  int iout = 0;
  int ncode = 0;
  bool quotes = true;
  int inunit = -1;
  int length = kInputLineLength;
};

// The number a word was read as: IVALUE for NCODE 2, RVALUE for 3; both 0
// after a flagged conversion error, both left alone otherwise.
struct WordValue {
  int ivalue = 0;
  double rvalue = 0.0;
};

// The next word of the cursor's line at or after its NEXTCOL.
void UTL_NEXTWORD(RunContext& ctx, const WordRead& how, WordCursor& cursor, WordValue& value);
// The same, for a caller that wants only the word.
void UTL_NEXTWORD(RunContext& ctx, const WordRead& how, WordCursor& cursor);

// The next token of the cursor's line: a word extended while its quotes are
// unbalanced, with enclosing quotes removed; ISTART is where it starts.
// Quotes do not group words here (HOW.QUOTES is not used). With IOUT < 0 an
// unmatched quote is counted in NERR but not written.
std::string UTL_NEXTTOKEN(RunContext& ctx, const WordRead& how, WordCursor& cursor, int& nerr);

// Removes blanks and tabs around "=" signs that are not inside quotes.
void UTL_SQUEEZE_EQUALS(std::string& line);

// TEXTOUT = TEXTIN converted: DIRECTION > 0 upper, < 0 lower, 0 unchanged.
// Stops when TEXTIN without trailing blanks is longer than TEXTOUT_LENGTH.
void UTL_CASE(RunContext& ctx, std::string_view textin, std::string& textout, int direction = 1,
              std::size_t textout_length = kInputLineLength);

// Equal without regard to case and trailing blanks.
bool UTL_SAMENAME(std::string_view text1, std::string_view text2);

// TEXTIN in double quotes when it contains a blank, else unchanged.
std::string UTL_QUOTEIFBLANK(std::string_view textin);

// Blanks out every occurrence of PART, then shifts TEXT left.
void UTL_BLANKOUT(std::string& text, std::string_view part);

// The first N characters of CHARS without trailing blanks, cut to TEXT_LENGTH.
std::string UTL_CHARS2TEXT(int n, std::string_view chars, std::size_t text_length);

// Smallest unit from 10 to 1000 that is not open; stops when there is none.
int UTL_NEXTUNIT(RunContext& ctx);

// Smallest unit from LOW to HIGH that is not open, or -1.
int UTL_FREEUNIT(const RunContext& ctx, int low, int high);

// Columns ISTART..ISTOP of LINE without trailing blanks (empty when
// ISTOP < ISTART).
std::string word_at(const std::string& line, int istart, int istop);

inline std::string WordCursor::word() const { return word_at(line, istart, istop); }

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_WORDS_H_
