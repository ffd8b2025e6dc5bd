// Running the selected model command, and the rounding of parameter values
// to the texts that the model will read.
#ifndef KALVORIN_MODEL_COMMAND_RUNNER_H_
#define KALVORIN_MODEL_COMMAND_RUNNER_H_

#include <optional>
#include <string>
#include <vector>

namespace kalvorin {

// Runs command ICOMMAND (from 1) in the working directory and waits for it.
// IUNIT: above 0 a file unit for the progress lines, below 0 the console,
// 0 no lines. IRUN and NRUNS only decorate the progress line.
void BAS_EXE_RUN(int icommand, int iunit, std::optional<int> irun = {},
                 std::optional<int> nruns = {});

// Replaces each of the NPAR VALUES by the value of its text written in
// width NW(i) under the two model-interface settings; stops when one does
// not fit, with the message naming the first such parameter of NAMES.
void BAS_ADA_PARVALUES(int nopoint, int npar, const std::vector<int>& nw, int double_protocol,
                       std::vector<double>& values, const std::vector<std::string>& names);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_COMMAND_RUNNER_H_
