// Execution of the stored instruction set against the model output files:
// one simulated value per observation after every model run.
#ifndef KALVORIN_MODEL_EXTRACTION_H_
#define KALVORIN_MODEL_EXTRACTION_H_

#include <string>
#include <vector>

namespace kalvorin {

// Length of the instruction text returned with a failure.
inline constexpr std::size_t kInstructionBufferLength = 180;

// Executes the instruction set once. NCAT categories, each read only when
// its flag in READ_CATEGORY is set; OBSNAM the NDEP observation names;
// SIMVAL (NDEP) receives the values. On failure IFAIL is 1, ERROR_TEXT holds
// the message and INSTRUCTION the instruction line being executed (blank
// when no line was). The first call compiles the set; later calls only
// execute it.
void MIO_EXT(int& ifail, int iout, int ncat, int ndep, const std::vector<std::string>& obsnam,
             const std::vector<bool>& read_category, std::vector<double>& simval,
             std::string& instruction);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_EXTRACTION_H_
