// The parameters of the run: read from the parameter blocks, checked and
// echoed once, then the base of every model run's values.
#ifndef KALVORIN_DRIVER_PARAMETERS_H_
#define KALVORIN_DRIVER_PARAMETERS_H_

#include <string>
#include <vector>

#include "base/run_context.h"
#include "input/key_item_list.h"

namespace kalvorin {

// Parallel arrays indexed by parameter number - 1, in PARAMETER_DATA order;
// `iptr` and `perturbation` are indexed by adjustable parameter - 1.
struct ParameterTable {
  std::vector<std::string> name;
  std::vector<std::string> group;
  std::vector<double> value;
  std::vector<double> lower_bound;
  std::vector<double> upper_bound;
  std::vector<bool> adjustable;
  std::vector<bool> assigned;
  std::vector<int> ln;
  std::vector<double> bscal;
  std::vector<int> isenmethod;
  std::vector<double> perturbrat;
  std::vector<double> perturbmin;
  std::vector<int> template_width;  // filled by the template checks
  std::vector<double> working;      // values of the run being prepared
  std::vector<int> iptr;            // parameter numbers (from 1) of the adjustable ones
  std::vector<double> perturbation;

  // The block chains, kept for the run.
  KeyItemListPtr groups_head;
  KeyItemListPtr data_head;
  KeyItemListPtr values_head;

  int npar() const { return static_cast<int>(name.size()); }
  int nadj() const { return static_cast<int>(iptr.size()); }
};

// Model-interface settings of the whole run: values are written with the
// single-precision protocol and always with a decimal point.
inline constexpr bool kDoublePrecisionWriting = false;
inline constexpr bool kNoDecimalPoint = false;

// Reads, checks and echoes the parameters into P (emptied first); stops on
// any error.
void MAININIT(RunContext& ctx, int in, int iout, ParameterTable& p);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_PARAMETERS_H_
