// The sensitivity reports: the table in the main output file, the "_su"
// data-exchange file of unscaled sensitivities and the BSCAL note.
#ifndef KALVORIN_SENSITIVITY_SENSITIVITY_OUTPUT_H_
#define KALVORIN_SENSITIVITY_SENSITIVITY_OUTPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/thread_pool.h"
#include "dx/dx_files.h"
#include "sensitivity/sensitivity_matrix.h"

namespace kalvorin {

inline constexpr const char* kUnscaledSensitivitiesTitle = "UNSCALED SENSITIVITIES:";
inline constexpr int kSensitivityTableColumns = 7;
inline constexpr const char* kUnscaledSensitivitiesExtension = "_su";
// Parameters per block of the "_su" file.
inline constexpr int kSuBlockColumns = 500;

// The table of the matrix, NCOLS parameters per block. DEPENDENT_NAMES at
// j - 1; PARAMETER_NAMES at i - 1 for the parameter numbers IPTR. The rows
// are formatted on THREADS threads; the bytes are the same for any number.
void SEN_UEV_WRITESENTABLE(int ndep, int nadj, int npar,
                           const std::vector<std::string>& dependent_names, std::string_view title,
                           int iout, const std::vector<int>& iptr, int ncols,
                           const std::vector<std::string>& parameter_names,
                           const SensitivityMatrix& sensitivities,
                           unsigned threads = hardware_threads());

// Writes the "_su" layout on the open unit IU, with the PLOTSYMBOLS of the
// dependents (one each). False when a line could not be written. THREADS as
// in the table.
bool SEN_UEV_DX_WRITE_SU(int iu, int ndep, int nadj, int npar,
                         const std::vector<std::string>& dependent_names,
                         const std::vector<int>& iptr,
                         const std::vector<std::string>& parameter_names,
                         const SensitivityMatrix& sensitivities,
                         const std::vector<int>& plotsymbols,
                         unsigned threads = hardware_threads());

// The whole "_su" step: opens OUTNAME._su through the data-exchange registry
// DX (replacing it), writes it with the dependents' PLOTSYMBOLS and closes
// it. Stops, naming the file, when it cannot be opened or written.
void SEN_UEV_DX_SU_FILE(DxRegistry& dx, std::string_view outname, int iout, int ndep, int nadj,
                        int npar, const std::vector<std::string>& dependent_names,
                        const std::vector<int>& iptr,
                        const std::vector<std::string>& parameter_names,
                        const SensitivityMatrix& sensitivities,
                        const std::vector<int>& plotsymbols);

// Names the adjustable parameters (IPTR order) that are not log-transformed
// (LN < 1) and whose BSCAL exceeds the magnitude of their value. VALUES,
// BSCAL, LN and NAMES at i - 1.
void SEN_UEV_BSCALNOTE(int nadj, int npar, const std::vector<int>& iptr,
                       const std::vector<std::string>& names, const std::vector<double>& values,
                       const std::vector<double>& bscal, const std::vector<int>& ln, int iout);

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_SENSITIVITY_OUTPUT_H_
