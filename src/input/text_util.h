// The text helpers live in base, below the stop that wraps its text with
// them; this name stays for the readers that include it from here.
#ifndef KALVORIN_INPUT_TEXT_UTIL_H_
#define KALVORIN_INPUT_TEXT_UTIL_H_

#include "base/text_util.h"

#endif  // KALVORIN_INPUT_TEXT_UTIL_H_
