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

// The next word of LINE at or after column NEXTCOL. NCODE: 0 word only,
// 1 upper-cased in place, 2 read as integer, 3 read as double.
void UTL_NEXTWORD(RunContext& ctx, int iout, int ncode, bool quotes, int& nextcol,
                  std::string& line, int& istart, int& istop, int& ivalue, double& rvalue,
                  int inunit = -1, int length = kInputLineLength);

// The next token of LINE: a word extended while its quotes are unbalanced,
// with enclosing quotes removed. With IOUT < 0 an unmatched quote is
// counted in NERR but not written.
void UTL_NEXTTOKEN(RunContext& ctx, int& nerr, int inunit, int iout, int ncode, int& nextcol,
                   std::string& line, int& istart, int& istop, std::string& word,
                   int length = kInputLineLength);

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

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_WORDS_H_
