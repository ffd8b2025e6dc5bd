// The tables of the problem that the sensitivity routines read, as the
// driver holds them. The driver stays their owner; this only refers to them,
// so a routine takes one argument instead of a column per table.
#ifndef KALVORIN_SENSITIVITY_SENSITIVITY_PROBLEM_H_
#define KALVORIN_SENSITIVITY_SENSITIVITY_PROBLEM_H_

#include <string>
#include <vector>

namespace kalvorin {

// Parameter columns at parameter number - 1; IPTR (the parameter numbers,
// from 1, of the adjustable parameters) and INCREMENTS at adjustable
// parameter - 1; the dependents' names at dependent - 1.
struct SensitivityProblem {
  const std::vector<std::string>& parameter_names;
  const std::vector<double>& values;
  const std::vector<bool>& adjustable;
  const std::vector<int>& ln;
  const std::vector<double>& bscal;
  const std::vector<int>& isenmethod;
  const std::vector<int>& template_width;  // NW
  const std::vector<int>& iptr;
  const std::vector<double>& increments;  // the perturbation of each adjustable parameter
  const std::vector<std::string>& dependent_names;
  // How a perturbed value is written into its template field.
  int nopoint = 0;
  int double_protocol = 0;

  int npar() const { return static_cast<int>(parameter_names.size()); }
  int nadj() const { return static_cast<int>(iptr.size()); }
  int ndep() const { return static_cast<int>(dependent_names.size()); }
  // ISENMETHOD of adjustable parameter k (from 1).
  int method_of(int k) const { return isenmethod[static_cast<std::size_t>(iptr[k - 1] - 1)]; }
  // The name of adjustable parameter k (from 1).
  const std::string& name_of(int k) const {
    return parameter_names[static_cast<std::size_t>(iptr[k - 1] - 1)];
  }
};

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_SENSITIVITY_PROBLEM_H_
