// Execution of the stored instruction set against the model output files:
// one simulated value per observation after every model run.
#ifndef KALVORIN_MODEL_EXTRACTION_H_
#define KALVORIN_MODEL_EXTRACTION_H_

#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model_interface.h"
#include "model/model_run_setup.h"

namespace kalvorin {

// Executes the instruction set of MIO once and returns IFAIL. Each category
// is read only when its flag in the setup's read_category is set; its
// observation_names name the values SIMVAL (as many) receives, and its
// extraction_unit lists them. On failure IFAIL is 1, ERROR_TEXT holds the
// message and INSTRUCTION the instruction line being executed (blank when
// no line was). The set is compiled on first use and only executed after.
int MIO_EXT(RunContext& ctx, ModelInterfaceTable& mio, const ModelRunSetup& setup,
            std::vector<double>& simval, std::string& instruction);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_EXTRACTION_H_
