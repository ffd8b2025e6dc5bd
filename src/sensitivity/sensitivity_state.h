// The sensitivity subsystem's own storage: the method of the current job,
// the per-parameter divisors, done flags and forward values, and the
// contents of the derivatives interface file. The run owns one value of it
// and passes it down; SEN_CLN releases it all.
#ifndef KALVORIN_SENSITIVITY_SENSITIVITY_STATE_H_
#define KALVORIN_SENSITIVITY_SENSITIVITY_STATE_H_

#include <string>
#include <vector>

namespace kalvorin {

inline constexpr std::size_t kParameterNameLength = 12;

// Done flag of an adjustable parameter.
inline constexpr int kNotObtained = -1;
inline constexpr int kObtained = 1;

// What the derivatives interface file says about the model's derivatives
// file. Maps hold positions from 1: adjustable parameter (1..NADJ) and
// dependent (1..NDEP).
struct DerivativesInterface {
  std::string file;              // the interface file itself; blank when none is named
  std::string derivatives_file;  // written by each model-calculated run
  int nskip = 0;
  int ndep = 0;
  int npar = 0;
  std::string orientation;  // "ROW/DEP" or "ROW/PAR"
  std::string read_format;  // upper case; "(FREE)" for free form
  std::vector<std::string> parameter_names;
  std::vector<int> parameter_map;
  std::vector<std::string> dependent_names;
  std::vector<int> dependent_map;
};

struct SensitivityState {
  int derivatives_taken = 0;
  int IPERTURB = 1;  // 1 perturbation, 0 model-calculated
  // Per adjustable parameter k, at k - 1.
  std::vector<double> divisor;
  std::vector<int> done;
  std::vector<double> forward_value;
  DerivativesInterface interface;
};

// Releases every table of the subsystem.
void SEN_CLN(SensitivityState& state);

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_SENSITIVITY_STATE_H_
