// The sensitivity method of every adjustable parameter at start-up, and the
// derivatives interface file that locates the model's own derivatives.
#ifndef KALVORIN_SENSITIVITY_DERIVATIVES_INTERFACE_H_
#define KALVORIN_SENSITIVITY_DERIVATIVES_INTERFACE_H_

#include <string>
#include <vector>

namespace kalvorin {

// Once at start-up. DI_FILE names the derivatives interface file (blank:
// none). IPTR holds the parameter numbers (from 1) of the NADJ adjustable
// parameters; ISENMETHOD and PARAMETER_NAMES are indexed by parameter - 1,
// DEPENDENT_NAMES by dependent - 1. Every adjustable parameter with
// ISENMETHOD 0 must be listed in the interface file: stops otherwise.
// IFAIL 1 with ERROR_TEXT set when the tables cannot be allocated.
void SEN_INI(const std::string& di_file, int iout, int ndep, int nadj, int npar,
             const std::vector<int>& iptr, const std::vector<int>& isenmethod,
             const std::vector<std::string>& parameter_names,
             const std::vector<std::string>& dependent_names, int& ifail);

// Reads and checks the derivatives interface file that SEN_INI recorded;
// returns only on success (every failure stops the run).
void SEN_INI_DI(int iout, int ndep, int nadj, int npar, const std::vector<int>& iptr,
                const std::vector<std::string>& parameter_names,
                const std::vector<std::string>& dependent_names);

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_DERIVATIVES_INTERFACE_H_
