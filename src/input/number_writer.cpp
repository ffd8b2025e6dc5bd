// The number writer: fixed notation while it keeps significant digits, else
// the shortest exponent form that fits, then the value the text reads as.
#include "input/number_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/decimal_digits.h"
#include "input/number_format.h"
#include "input/number_reader.h"

namespace kalvorin {
namespace {

// Widest text and largest decimal exponent of each precision protocol.
constexpr int kSingleWidth = 15;
constexpr int kDoubleWidth = 23;
constexpr int kSingleExponent = 38;
constexpr int kDoubleExponent = 275;

// Where the exponent form puts the decimal point (step 7's layouts).
enum class Layout { kExponent99, kExponent9, kLeadingZero, kOneDigit };

// Outcome of one stage of the writer.
enum class Next { kFinish, kExponentForm, kFail };

// Only the two exponent forms call this, so a wrong precision code stops the run there. Fixed
// notation never looks at it, and the full-width form writes E for both precisions.
char exponent_letter(RunContext& ctx, int precpr) {
  if (precpr == 0 || precpr == 1) return 'E';
  if (precpr == 2) return 'D';
  set_error_text(ctx, "Programmer ERROR in UTL_WRTSIG--PRECPR must be 0, 1, or 2");
  UTL_STOP(ctx, {}, IOUT);
}

// Exponent without plus sign or leading zeros.
void append_short_exponent(std::string& text, char letter, int exponent) {
  text.push_back(letter);
  // Twelve characters hold any 32-bit int, whose longest text, -2147483648, takes 11.
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, exponent);
  text.append(digits, result.ptr);
}

// 1.2345600E+02 (single) or 1.234560000000000E+002 (double).
std::string full_width_form(double value, bool single) {
  RoundedDigits rounded;
  // The digits stand for 0.ddd times ten to rounded.exponent, so one digit before the point lowers
  // the exponent by one: 123.456 has rounded.exponent 3 and is written with E+02.
  round_significant(std::fabs(value), single ? 8 : 16, rounded);
  std::string text;
  if (value < 0) text.push_back('-');
  text.push_back(rounded.digits[0]);
  text.push_back('.');
  // Appends all the digits from index 1 on, not a single character.
  text.append(rounded.digits, 1);
  const int exponent = value == 0.0 ? 0 : rounded.exponent - 1;
  text.append(exponent < 0 ? "E-" : "E+");
  const std::string digits = std::to_string(std::abs(exponent));
  const std::size_t exponent_width = single ? 2 : 3;
  if (digits.size() < exponent_width) text.append(exponent_width - digits.size(), '0');
  text.append(digits);
  return text;
}

// The state shared by the stages of one UTL_WRTSIG call. Each stage leaves its text in word and
// says through Next what follows; a stage that returns kFail has set ifail first. Both are
// references to the caller's variables, and the initializer there depends on the order of these
// fields.
struct Writer {
  RunContext& ctx;  // for the stop on a wrong precision code
  double value;
  double magnitude;
  int pos;   // 1 for a value >= 0
  int iexp;  // decimal exponent at 16 significant digits
  int w;     // effective width
  int precpr;
  std::size_t word_length;
  std::string& word;
  int& ifail;

  // Step 6: fixed notation, as long as it keeps a nonzero digit in the
  // first three after a leading point.
  Next fixed_form(bool nopoint) {
    // Without a point a whole number can fill all w columns. With w = 5, 12345 has iexp 4 and fits
    // exactly, while 9999.7 has iexp 3 but rounds up to 10000. A number that stays shorter leaves
    // a leading blank and goes on to the loop below.
    if (nopoint && (iexp == pos + w - 2 || iexp == pos + w - 3) &&
        static_cast<std::size_t>(w) + 1 <= word_length) {
      std::string text = edit_F(value, w + 1, 0);
      if (text.find('*') == std::string::npos && text[0] != ' ') {
        word = text.substr(0, static_cast<std::size_t>(w));  // without the final point
        return Next::kFinish;
      }
    }
    // Starts with the most decimals the width allows: 123.4567 in 8 columns has iexp 2, so n =
    // min(7, 4) = 4. When rounding adds a digit, as in 999.99999, the edit gives asterisks and the
    // next smaller n is tried. A number too large for the width starts below 0 and skips the loop.
    for (int n = std::min(pos + w - 2, pos + w - iexp - 3); n >= 0; --n) {
      if (static_cast<std::size_t>(w) > word_length) return Next::kExponentForm;
      std::string text = edit_F(value, w, n);
      if (text.find('*') != std::string::npos) continue;
      const std::size_t point = text.find('.');
      if (point == std::string::npos) {
        ifail = -1;
        return Next::kFail;
      }
      word = text;
      const int k = static_cast<int>(point) + 1;
      // A digit before the point means the text is good as it stands. Otherwise it begins with "."
      // or "-." and its first decimals decide: .0012300 is kept, .0001230 goes to the exponent
      // form.
      if (k != 1 && !(pos == 0 && k == 2)) return Next::kFinish;
      for (int i = 1; i <= 3; ++i) {
        // The text ended before three decimals were seen and all of them were zero, so the width
        // is too small to show the value.
        if (k + i > w) {
          ifail = 3;
          return Next::kFail;
        }
        if (text[static_cast<std::size_t>(k + i - 1)] != '0') return Next::kFinish;
      }
      return Next::kExponentForm;
    }
    return Next::kExponentForm;
  }

  // Step 7 with a point in the mantissa.
  Next exponent_form_with_point() {
    const int h = iexp >= 0 ? 1 : 0;
    const int a = std::abs(iexp);
    // Significant digits that fit beside the sign, point, letter and exponent. For a positive
    // value with w = 8 and iexp = 5 this is 8 + 1 + 1 - 7 + 1 + 1 = 5, as in 1.2345E5.
    int n = w + pos + h - 7 + (a < 100 ? 1 : 0) + (a < 10 ? 1 : 0);
    int k = 1;
    Layout layout = Layout::kOneDigit;
    // These layouts move the point to make the exponent one character shorter and spend that
    // column on another digit. With w = 8 and iexp = 10, n goes from 4 to 5 and k is 2, giving
    // 12.345E9; for iexp = -10 the form is .1234E-9.
    if (iexp >= 100 && iexp - n + 1 < 100) {
      layout = Layout::kExponent99;
      k = iexp - 98;
      ++n;
    } else if (iexp >= 10 && iexp < 100 && iexp - n + 1 < 10) {
      layout = Layout::kExponent9;
      k = iexp - 8;
      ++n;
    } else if (iexp == -10 || iexp == -100) {
      layout = Layout::kLeadingZero;
      ++n;
    }
    RoundedDigits rounded;
    int exponent = 0;
    // Runs at most twice: the second pass rounds again with the changed n or k and its result is
    // taken as it is.
    for (int writing = 1;; ++writing) {
      if (n < 1) {
        ifail = 3;
        return Next::kFail;
      }
      round_significant(magnitude, n, rounded);
      exponent = layout == Layout::kLeadingZero ? rounded.exponent : rounded.exponent - k;
      if (magnitude == 0.0) exponent = 0;
      if (writing > 1 || (exponent != 10 && exponent != 100)) break;
      // Rounding carried into a longer exponent: shift the point instead.
      if (layout == Layout::kOneDigit && iexp == exponent - 1) {
        if (n == 1) {
          ifail = 3;
          return Next::kFail;
        }
        ++k;
      } else if ((layout == Layout::kExponent9 && exponent == 10) ||
                 (layout == Layout::kExponent99 && exponent == 100)) {
        const int limit = layout == Layout::kExponent9 ? 10 : 100;
        // The point can move right only while digits remain after it; otherwise a digit is given
        // up for the longer exponent.
        if (iexp - n + 2 >= limit) {
          --n;
        } else {
          ++k;
        }
      } else {
        break;
      }
    }
    const char letter = exponent_letter(ctx, precpr);
    word.clear();
    if (pos == 0) word.push_back('-');
    if (layout == Layout::kLeadingZero) {
      word.push_back('.');
      word.append(rounded.digits);
    } else {
      word.append(rounded.digits, 0, static_cast<std::size_t>(k));
      word.push_back('.');
      word.append(rounded.digits, static_cast<std::size_t>(k));
    }
    append_short_exponent(word, letter, exponent);
    return Next::kFinish;
  }

  // A whole number of `digits` digits and its exponent.
  std::string whole_number_candidate(int digits, char letter) {
    RoundedDigits rounded;
    round_significant(magnitude, digits, rounded);
    std::string text;
    if (pos == 0) text.push_back('-');
    text.append(rounded.digits);
    // The point moves behind the last digit: 12340000 with three digits has rounded.exponent 8 and
    // becomes 123E5.
    append_short_exponent(text, letter, magnitude == 0.0 ? 0 : rounded.exponent - digits);
    return text;
  }

  // Step 7 with a whole-number mantissa: the most digits that fit.
  Next exponent_form_without_point() {
    const char letter = exponent_letter(ctx, precpr);
    // The exponent left if w - 2 digits are written. Its length gives the first guess at the digit
    // count: w = 8 and iexp = 20 give l = 15, so 5 digits, as in 12345E16.
    const int l = iexp - w + 3;
    int digits = l >= 100   ? w - 4
                 : l >= 10  ? w - 3
                 : l >= 0   ? w - 2
                 : l > -10  ? w - 3
                 : l > -100 ? w - 4
                            : w - 5;
    if (pos == 0) --digits;
    enum class Direction { kNone, kUp, kDown } direction = Direction::kNone;
    bool below_one = false;
    std::string remembered;
    // Changing the digit count also changes the exponent and perhaps its length, so the guess is
    // corrected one digit at a time. Going up, the last text that fitted is remembered; going
    // down, the first that fits is taken. The direction never turns back, which ends the search.
    for (;;) {
      // A count of 0 gets one try with a single digit, since rounding can shorten the exponent:
      // 9.9E-10 in 4 columns starts at 0 digits, yet 1E-9 fits.
      if (digits < 1) {
        if (below_one) break;
        below_one = true;
        ++digits;
        continue;
      }
      std::string candidate = whole_number_candidate(digits, letter);
      const int length = static_cast<int>(candidate.size());
      if (length == w || (length < w && direction == Direction::kDown)) {
        word = candidate;
        return Next::kFinish;
      }
      if (length < w) {
        remembered = candidate;
        direction = Direction::kUp;
        ++digits;
        continue;
      }
      if (direction == Direction::kUp) {
        word = remembered;
        return Next::kFinish;
      }
      if (below_one) break;
      direction = Direction::kDown;
      --digits;
    }
    ifail = 3;
    return Next::kFail;
  }

  // Step 8: the text must fit and read back as a number.
  void finish(double& tval) {
    if (trim_right_view(word).size() > static_cast<std::size_t>(w)) {
      ifail = -2;
      return;
    }
    double read_back = 0.0;
    if (!read_real_field(std::string_view(word).substr(0, static_cast<std::size_t>(w)),
                         read_back)) {
      ifail = -3;
      return;
    }
    // Set only on success, so the caller's tval keeps its old value after any failure.
    tval = read_back;
    word.erase(0, std::min(word.find_first_not_of(' '), word.size()));
  }
};

}  // namespace

// Returns 0 on success. 1 and 2 mean an exponent beyond the single or double limit, 3 a width too
// small, and negative codes a text that could not be made or read back. Word is empty after every
// failure.
int UTL_WRTSIG(RunContext& ctx, double val, const NumberField& field, std::string& word,
               double& tval) {
  const auto [nw, precpr, nopoint, word_length] = field;
  word.clear();
  if (std::isnan(val)) return -3;  // no text reads back as NaN
  if (val == 0.0) val = 0.0;  // a zero is written without sign
  const bool single = precpr == 0;
  const double magnitude = std::fabs(val);
  // Infinity gets an exponent above both limits, so the range tests below refuse it.
  const int iexp = std::isinf(val) ? 9999 : scientific_exponent16(magnitude);
  if (single && std::abs(iexp) > kSingleExponent) return 1;
  if (!single && std::abs(iexp) > kDoubleExponent) return 2;
  if (nw < 1) return 3;  // no text fits in no columns
  int ifail = 0;
  const int pos = val >= 0 ? 1 : 0;
  const int np = nopoint == 1 ? 1 : 0;
  Writer writer{ctx,       val,
                magnitude, pos,
                iexp,      std::min(nw, single ? kSingleWidth : kDoubleWidth),
                precpr,    static_cast<std::size_t>(std::max(word_length, 0)),
                word,      ifail};
  const int w = writer.w;

  Next next = Next::kExponentForm;
  bool fixed_attempts = true;
  // The full form takes 13 columns in single and 22 in double, plus one for a minus sign. If it is
  // longer than word_length, the exponent form is tried instead.
  if ((single && w >= 14 - pos) || (!single && w >= 23 - pos)) {
    fixed_attempts = false;
    word = full_width_form(val, single);
    if (word.size() <= writer.word_length) next = Next::kFinish;
  } else {
    // Reached with w >= lim only when nopoint is 1 and the width is one column short of the full
    // form. Dropping the point makes up for that column, so the whole-number exponent form is used
    // directly.
    const int lim = (single ? 14 : 23) - np - pos;
    if (w >= lim) {
      writer.w = lim;
      fixed_attempts = false;
    }
  }
  if (fixed_attempts) next = writer.fixed_form(np == 1);
  if (next == Next::kExponentForm) {
    // Drops the text that a rejected fixed or full-width attempt left behind.
    word.clear();
    next = nopoint == 0 ? writer.exponent_form_with_point() : writer.exponent_form_without_point();
  }
  if (next != Next::kFail) writer.finish(tval);
  if (ifail != 0) word.clear();
  return ifail;
}

std::string UTL_INT2TEXT(long long ival, std::size_t text_length, int nmax) {
  std::size_t n = std::min<std::size_t>(text_length, 30);
  // A negative nmax is raised to 0 before the conversion to an unsigned size, which would
  // otherwise make it huge. With no columns the result is empty.
  n = std::min<std::size_t>(n, static_cast<std::size_t>(std::max(nmax, 0)));
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, ival);
  const std::size_t length = static_cast<std::size_t>(result.ptr - digits);
  // A number that does not fit fills the field with marks rather than losing digits: -123 in 3
  // columns gives ###.
  if (length > n) return std::string(n, '#');
  return std::string(digits, length);
}

}  // namespace kalvorin
