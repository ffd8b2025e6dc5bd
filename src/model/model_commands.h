// The model command lines: the block MODEL_COMMAND_LINES, its echo and
// checks, and the choice of the command for a job.
#ifndef KALVORIN_MODEL_MODEL_COMMANDS_H_
#define KALVORIN_MODEL_MODEL_COMMANDS_H_

#include <string>
#include <string_view>
#include <vector>

namespace kalvorin {

inline constexpr std::size_t kCommandLength = 2000;
inline constexpr std::size_t kCommandIdLength = 12;

struct ModelCommand {
  std::string command;  // as written, at most 2000 characters
  std::string purpose;  // as typed, at most 12 characters
  std::string id;       // at most 12 characters
};

// The command list in block order.
const std::vector<ModelCommand>& model_commands();

// True once a FORWARD&DER command is listed and a derivatives interface
// file is named.
bool forward_and_derivatives_available();

// Tells the selection whether sensitivities are model-calculated (set by the
// sensitivity definition) or obtained by perturbation (the default).
void set_model_calculated_sensitivities(bool model_calculated);

// Reads and checks MODEL_COMMAND_LINES from unit IN, echoing it to IOUT;
// stops on any error.
void BAS_INI_MODELEXEC(int in, int iout, const std::string& derivatives_interface_file = {});

// The command for job JOB ("FORWARD" or "FORWARD&SENS"): its number (from 1)
// in ICOMMAND and its text in COMMAND when given. Stops when there is none.
void BAS_EXE_SELECT(int iout, std::string_view job, int& icommand, std::string* command = nullptr);

// The command for a sensitivity job.
void SEN_EXE_SELECT(int iout, int& icommand, std::string* command = nullptr);

// Releases the command list and its block.
void BAS_CLN();

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_MODEL_COMMANDS_H_
