// Template files: the check of every template during initialisation, which
// also finds the narrowest parameter space of each parameter, and the
// writing of the model input files from their templates before a model run.
#ifndef KALVORIN_MODEL_TEMPLATE_WRITER_H_
#define KALVORIN_MODEL_TEMPLATE_WRITER_H_

#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model_interface.h"
#include "model/model_run_setup.h"

namespace kalvorin {

// Width recorded for a parameter that no template cites.
inline constexpr int kNoTemplateWidth = 1000;

// Checks every template of MIO, sets its parameter delimiter and fills NW
// (NPT widths) with the narrowest space of each of the NPT parameters APAR.
// IFAIL 1 with ERROR_TEXT set on the first error.
void MIO_INI_TEMPLATE(RunContext& ctx, ModelInterfaceTable& mio, int& ifail, int npt,
                      const std::vector<std::string>& apar, std::vector<int>& nw);

// How parameter values become the texts the model reads.
struct ValueTextSettings {
  int nopoint = 0;          // 1: no decimal point where none is needed
  int double_protocol = 0;  // the number writer's precision protocol
  int text_length = 25;     // length of the caller's texts
};

// Writes each of VALUES in width NW(i) through the number writer into
// TEXTS(i) and replaces the value by the one its text represents: the one
// rounding of parameter values. False at the first value that does not fit,
// with ERROR_TEXT naming that parameter of NAMES.
bool write_value_texts(RunContext& ctx, const ValueTextSettings& settings,
                       const std::vector<int>& nw, const std::vector<std::string>& names,
                       std::vector<double>& values, std::vector<std::string>& texts);

// Writes every value of PVAL (one per parameter of the setup's
// parameter_names, in its widths and number settings) as text, replaces
// PVAL by the values the texts represent, then writes every model input
// file of MIO from its template, and returns IFAIL (1 on failure, with
// ERROR_TEXT set). No model input file is touched when a value does not fit.
int MIO_ADA_WRITEMODELINPUT(RunContext& ctx, ModelInterfaceTable& mio, const ModelRunSetup& setup,
                            std::vector<double>& pval);

// The message for number-writer status STATUS (not 0) of PARAMETER.
std::string value_text_error(int status, const std::string& parameter);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_TEMPLATE_WRITER_H_
