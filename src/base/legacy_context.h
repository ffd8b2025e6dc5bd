// TRANSITIONAL: the one context of the code that is not handed a context
// yet. The old globals and free functions (ERROR_TEXT, VERBOSE, WAIT,
// unit_open, console_write_line, env(), UTL_STOP(msg) ...) all reach it, and
// the programs' mains run on it, so converted and unconverted code see the
// same state. It goes away once every caller passes its context.
#ifndef KALVORIN_BASE_LEGACY_CONTEXT_H_
#define KALVORIN_BASE_LEGACY_CONTEXT_H_

#include <string>

#include "base/run_context.h"

namespace kalvorin {

RunContext& legacy_context();

// Empties the context for the next test: units closed, settings back.
void reset_legacy_context();

// The members of legacy_context() under their old global names.
extern std::string& ERROR_TEXT;
extern int& VERBOSE;
extern double& WAIT;

}  // namespace kalvorin

#endif  // KALVORIN_BASE_LEGACY_CONTEXT_H_
