// The model command lines: the block MODEL_COMMAND_LINES, its echo and
// checks, and the choice of the command for a job.
#ifndef KALVORIN_MODEL_MODEL_COMMANDS_H_
#define KALVORIN_MODEL_MODEL_COMMANDS_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"

namespace kalvorin {

inline constexpr std::size_t kCommandLength = 2000;
inline constexpr std::size_t kCommandIdLength = 12;

struct ModelCommand {
  std::string command;  // as written, at most 2000 characters
  std::string purpose;  // as typed, at most 12 characters
  std::string id;       // at most 12 characters
};

// The model command lines of a run, as BAS_INI_MODELEXEC reads them.
struct ModelCommands {
  std::vector<ModelCommand> lines;  // in block order
  // A FORWARD&DER command is listed (so a derivatives interface file is named).
  bool forward_and_derivatives = false;
};

// The command chosen for a job: its number in the list (from 1) and its text.
struct SelectedCommand {
  int number = 0;
  std::string command;
};

// Reads and checks MODEL_COMMAND_LINES from unit IN, echoing it to IOUT;
// stops on any error.
ModelCommands BAS_INI_MODELEXEC(RunContext& ctx, int in, int iout,
                                const std::string& derivatives_interface_file = {});

// The command for job JOB ("FORWARD" or "FORWARD&SENS"). Stops when there is
// none.
SelectedCommand BAS_EXE_SELECT(RunContext& ctx, const ModelCommands& commands, int iout,
                               std::string_view job);

// The command for a sensitivity job: a DERIVATIVES or FORWARD&DER command
// when the sensitivities are MODEL_CALCULATED, else a FORWARD command.
SelectedCommand SEN_EXE_SELECT(RunContext& ctx, const ModelCommands& commands, int iout,
                               bool model_calculated);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_MODEL_COMMANDS_H_
