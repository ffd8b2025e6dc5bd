// The blocks MODEL_INPUT_FILES and MODEL_OUTPUT_FILES: the model input files
// with their templates, the model output files with their instruction files
// and categories, and the rule that maps a category to its number.
#ifndef KALVORIN_MODEL_MODEL_FILES_H_
#define KALVORIN_MODEL_MODEL_FILES_H_

#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model_interface.h"

namespace kalvorin {

// Reads MODEL_INPUT_FILES from unit IN into MIO and echoes it to IOUT; stops on error.
void MIO_INI_INPUTFILES(RunContext& ctx, ModelInterfaceTable& mio, int in, int iout);

// Reads MODEL_OUTPUT_FILES from unit IN into MIO and echoes it to IOUT; stops on error.
void MIO_INI_OUTPUTFILES(RunContext& ctx, ModelInterfaceTable& mio, int in, int iout);

// Number (from 1) of CATEGORY among the ACCEPTED categories, or 0 when it is
// not accepted. With one accepted category, "0" (none given) also maps to 1.
int category_number(const std::string& category, const std::vector<std::string>& accepted);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_MODEL_FILES_H_
