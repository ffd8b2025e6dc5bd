// Execution of the stored instruction set against the model output files:
// one simulated value per observation after every model run.
#ifndef KALVORIN_MODEL_EXTRACTION_H_
#define KALVORIN_MODEL_EXTRACTION_H_

#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model_interface.h"

namespace kalvorin {

// Executes the instruction set of MIO once. Each category is read only when
// its flag in READ_CATEGORY is set; OBSNAM holds the observation names, and
// SIMVAL (as many) receives the values. On failure IFAIL is 1, ERROR_TEXT holds
// the message and INSTRUCTION the instruction line being executed (blank
// when no line was). The set is compiled on first use and only executed
// after.
void MIO_EXT(RunContext& ctx, ModelInterfaceTable& mio, int& ifail, int iout,
             const std::vector<std::string>& obsnam, const std::vector<bool>& read_category,
             std::vector<double>& simval, std::string& instruction);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_EXTRACTION_H_
