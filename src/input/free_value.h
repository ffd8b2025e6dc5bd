// Free-form reads of one value from a keyitem's text: the first item of
// the text, items being separated by blanks, commas or tabs.
#ifndef KALVORIN_INPUT_FREE_VALUE_H_
#define KALVORIN_INPUT_FREE_VALUE_H_

#include <string_view>

namespace kalvorin {

// False when the text holds no item or its first item does not read.
bool read_free_integer(std::string_view text, int& value);
bool read_free_real(std::string_view text, double& value);

// Logical words: TRUE, T, YES, Y or FALSE, F, NO, N in any case.
bool read_logical_word(std::string_view text, bool& value);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_FREE_VALUE_H_
