// Instruction files: the first pass that checks their headers and measures
// the instruction set, its allocation, and the second pass that stores it
// (with the translation of the STANDARDFILE form).
#ifndef KALVORIN_MODEL_INSTRUCTION_SET_H_
#define KALVORIN_MODEL_INSTRUCTION_SET_H_

#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model_interface.h"

namespace kalvorin {

// Code of the control character that starts each file's pseudo-line.
inline constexpr char kPseudoLineMark = '\x02';

// First pass: sets each file's marker delimiter and measures the set.
void MIO_INI_INSTRUCT1(RunContext& ctx, ModelInterfaceTable& mio, int& ifail);

// Allocates the instruction set for NDEP observations.
void MIO_INI_INSTRUCTALLOC(RunContext& ctx, ModelInterfaceTable& mio, int ndep, int& ifail);

// Second pass: checks each CATEGORY against the NCAT accepted categories
// and stores the instruction set.
void MIO_INI_INSTRUCTSTORE(RunContext& ctx, ModelInterfaceTable& mio, int& ifail, int ncat,
                           const std::vector<std::string>& categories);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_INSTRUCTION_SET_H_
