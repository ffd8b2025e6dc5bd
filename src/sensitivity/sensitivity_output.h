// The sensitivity reports: the table in the main output file, the "_su"
// data-exchange file of unscaled sensitivities and the BSCAL note.
#ifndef KALVORIN_SENSITIVITY_SENSITIVITY_OUTPUT_H_
#define KALVORIN_SENSITIVITY_SENSITIVITY_OUTPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"
#include "base/thread_pool.h"
#include "dx/dx_files.h"
#include "sensitivity/sensitivity_matrix.h"
#include "sensitivity/sensitivity_problem.h"

namespace kalvorin {

inline constexpr const char* kUnscaledSensitivitiesTitle = "UNSCALED SENSITIVITIES:";
inline constexpr int kSensitivityTableColumns = 7;
inline constexpr const char* kUnscaledSensitivitiesExtension = "_su";
// Parameters per block of the "_su" file.
inline constexpr int kSuBlockColumns = 500;

// The table of the matrix with TITLE, NCOLS parameters per block, for the
// adjustable parameters and dependents of PROBLEM. The rows are formatted on
// THREADS threads; the bytes are the same for any number.
void SEN_UEV_WRITESENTABLE(RunContext& ctx, int iout, std::string_view title, int ncols,
                           const SensitivityProblem& problem,
                           const SensitivityMatrix& sensitivities,
                           unsigned threads = hardware_threads());

// Writes the "_su" layout on the open unit IU, with the PLOTSYMBOLS of the
// dependents (one each). False when a line could not be written. THREADS as
// in the table.
bool SEN_UEV_DX_WRITE_SU(RunContext& ctx, int iu, const SensitivityProblem& problem,
                         const SensitivityMatrix& sensitivities,
                         const std::vector<int>& plotsymbols,
                         unsigned threads = hardware_threads());

// The whole "_su" step: opens OUTNAME._su through the data-exchange registry
// DX (replacing it), writes it with the dependents' PLOTSYMBOLS and closes
// it. Stops, naming the file, when it cannot be opened or written.
void SEN_UEV_DX_SU_FILE(RunContext& ctx, DxRegistry& dx, std::string_view outname, int iout,
                        const SensitivityProblem& problem, const SensitivityMatrix& sensitivities,
                        const std::vector<int>& plotsymbols);

// Names the adjustable parameters (IPTR order) that are not log-transformed
// (LN < 1) and whose BSCAL exceeds the magnitude of their value.
void SEN_UEV_BSCALNOTE(RunContext& ctx, int iout, const SensitivityProblem& problem);

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_SENSITIVITY_OUTPUT_H_
