// Template files: the check of every template during initialisation, which
// also finds the narrowest parameter space of each parameter, and the
// writing of the model input files from their templates before a model run.
#ifndef KALVORIN_MODEL_TEMPLATE_WRITER_H_
#define KALVORIN_MODEL_TEMPLATE_WRITER_H_

#include <string>
#include <vector>

namespace kalvorin {

// Width recorded for a parameter that no template cites.
inline constexpr int kNoTemplateWidth = 1000;

// Checks every template of the model-interface table, sets its parameter
// delimiter and fills NW (NPT widths) with the narrowest space of each of
// the NPT parameters APAR. IFAIL 1 with ERROR_TEXT set on the first error.
void MIO_INI_TEMPLATE(int& ifail, int npt, const std::vector<std::string>& apar,
                      std::vector<int>& nw);

// Writes every parameter value as text (UTL_WRTSIG in width NW, protocol
// DOUBLE, decimal-point setting NOPOINT), replaces PVAL by the values the
// texts represent, then writes every model input file from its template.
// No model input file is touched when a value does not fit.
void MIO_ADA_WRITEMODELINPUT(int& ifail, int npt, const std::vector<std::string>& apar, int nopoint,
                             const std::vector<int>& nw, int double_protocol,
                             std::vector<double>& pval);

// The message for number-writer status STATUS (not 0) of PARAMETER.
std::string value_text_error(int status, const std::string& parameter);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_TEMPLATE_WRITER_H_
