// The program-wide failure convention: the pending error text, the stop
// that unwinds to main, and the printer of error texts.
#ifndef KALVORIN_BASE_STOP_H_
#define KALVORIN_BASE_STOP_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/run_context.h"
#include "platform/stop_request.h"

namespace kalvorin {

// Longest error text kept.
inline constexpr std::size_t kErrorTextLength = 2000;

// Replaces the context's ERROR_TEXT, cut to its length.
void set_error_text(RunContext& ctx, std::string_view text);

// Prints any pending error text (to IUNIT, else the console), then MSG after
// an empty line, then stops the program. Never returns. MSG is written as
// given, so it carries its own leading blank.
[[noreturn]] void UTL_STOP(RunContext& ctx, std::string_view msg = {},
                           std::optional<int> iunit = {});

// Prints ERROR_TEXT wrapped to 78 columns. The flags are compared with "YES"
// without regard to case.
void UTL_PRINT_ERROR_TEXT(RunContext& ctx, std::optional<int> iunit = {},
                          std::string_view errflag = {}, std::string_view blankbefore = {},
                          std::string_view blankafter = {});

// Reports a wrong call between routines and stops.
[[noreturn]] void UTL_PROGRAMMER_ERROR(RunContext& ctx, std::string_view name);

}  // namespace kalvorin

#endif  // KALVORIN_BASE_STOP_H_
