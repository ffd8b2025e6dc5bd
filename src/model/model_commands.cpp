// Reading, checking, echoing and selecting the model command lines.
#include "model/model_commands.h"

#include "base/stop.h"
#include "base/text_util.h"
#include "input/block_reader.h"
#include "input/filters.h"
#include "input/key_item_list.h"

namespace kalvorin {
namespace {

// Fills FIELD of every command from column KEYITEM (a text filter rejects
// no value).
void fill(RunContext& ctx, std::vector<ModelCommand>& commands, const KeyItemListPtr& head,
          const char* keyitem, std::size_t length, std::string ModelCommand::*field) {
  const int n = static_cast<int>(commands.size());
  std::vector<std::string> values(n);
  // The present values go in first, so that whatever the filter leaves alone is written back as it
  // was.
  for (int i = 0; i < n; ++i) values[i] = commands[i].*field;
  UTL_FILTERLIST_C(ctx, head, {.keyitem = keyitem, .ndim = n, .length = length}, values);
  for (int i = 0; i < n; ++i) commands[i].*field = values[i];
}

void write_echo(RunContext& ctx, const std::vector<ModelCommand>& commands, int iout) {
  write_line(ctx, iout, "");
  write_line(ctx, iout, "");
  write_line(ctx, iout, " ECHO MODEL COMMAND LINES:");
  write_line(ctx, iout, "");
  write_line(ctx, iout, " Command ID    Purpose       Command Line");
  std::string underline(" ");
  underline.append(12, '-').append(2, ' ').append(12, '-').append(2, ' ').append(50, '-');
  write_line(ctx, iout, underline);
  for (const ModelCommand& c : commands) {
    std::string row(" ");
    // The id and purpose are fitted to the 12 columns of the underline, with two blanks after
    // each. The command comes last and is not cut, so it may run past its 50 dashes.
    row.append(fit(c.id, 12)).append("  ").append(fit(c.purpose, 12)).append("  ");
    row.append(trim_right(c.command));
    write_line(ctx, iout, row);
  }
}

// The first command whose purpose is one of ACCEPTED; stops when there is
// no command at all or none with such a purpose.
SelectedCommand select(RunContext& ctx, const std::vector<ModelCommand>& commands, int iout,
                       const char* routine, const std::vector<std::string_view>& accepted) {
  // An empty list gets its own message, as the one after the loop would suggest that commands
  // exist with the wrong purpose.
  if (commands.empty()) {
    write_line(ctx, iout, "");
    write_line(ctx, iout,
               std::string(" ERROR: No command lines defined for BASIC Module (") + routine + ")");
    UTL_STOP(ctx);
  }
  // The order of the commands decides, not the order of ACCEPTED. With DERIVATIVES and FORWARD&DER
  // accepted, the list FORWARD, FORWARD&DER, DERIVATIVES yields the second command.
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string purpose = to_upper(trim_right(commands[i].purpose));
    for (std::string_view wanted : accepted) {
      // The number returned counts from 1, while the loop index counts from 0.
      if (purpose == wanted) return {static_cast<int>(i) + 1, commands[i].command};
    }
  }
  write_line(ctx, iout, "");
  write_line(ctx, iout, " ERROR: List of command lines does not include a command for which");
  write_line(ctx, iout, std::string(" PURPOSE equals FORWARD (") + routine + ")");
  UTL_STOP(ctx);
}

}  // namespace

ModelCommands BAS_INI_MODELEXEC(RunContext& ctx, int in, int iout,
                                const std::string& derivatives_interface_file) {
  ModelCommands commands;
  const BlockEntries block =
      UTL_READBLOCK(ctx, {.label = "MODEL_COMMAND_LINES",
                          .inunit = in,
                          .iout = iout,
                          .keyitem = "COMMAND",
                          .default_order = {"COMMAND", "PURPOSE", "COMMANDID"}});
  // Every command starts with purpose FORWARD and an empty command and id, and the three fills
  // then work on these defaults.
  commands.lines.assign(static_cast<std::size_t>(block.number), ModelCommand{"", "FORWARD", ""});
  fill(ctx, commands.lines, block.head, "COMMAND", kCommandLength, &ModelCommand::command);
  fill(ctx, commands.lines, block.head, "PURPOSE", kCommandIdLength, &ModelCommand::purpose);
  fill(ctx, commands.lines, block.head, "COMMANDID", kCommandIdLength, &ModelCommand::id);
  int nerr = 0;
  // Echoed before the checks, so that the list is already in the output when a bad purpose stops
  // the run.
  write_echo(ctx, commands.lines, iout);
  for (const ModelCommand& c : commands.lines) {
    const std::string purpose = to_upper(trim_right(c.purpose));
    if (purpose == "FORWARD&DER") {
      // This stops at the first such command, unlike an invalid purpose, which is only counted.
      if (is_blank(derivatives_interface_file)) {
        write_line(ctx, iout, "");
        write_line(ctx, iout,
                   " ERROR: Command purpose FORWARD&DER is specified, but no Derivatives "
                   "Interface");
        write_line(ctx, iout, " file has been defined.");
        UTL_STOP(ctx);
      }
      // One such command is enough to set the flag for the whole list.
      commands.forward_and_derivatives = true;
    } else if (purpose != "FORWARD" && purpose != "DERIVATIVES") {
      write_line(ctx, iout, "");
      write_line(ctx, iout,
                 " ERROR: Command purpose \"" + trim_right(c.purpose) + "\" for Command ID \"" +
                     trim_right(c.id) + "\"");
      write_line(ctx, iout,
                 " is invalid.  Purpose must be FORWARD, DERIVATIVES, or FORWARD&DER "
                 "(BAS_INI_MODELEXEC)");
      // Counted instead of stopping at once, so that all invalid purposes are listed before the
      // stop below.
      ++nerr;
    }
  }
  if (nerr > 0) UTL_STOP(ctx);
  return commands;
}

SelectedCommand BAS_EXE_SELECT(RunContext& ctx, const ModelCommands& commands, int iout,
                               std::string_view job) {
  // Stays empty for any job other than the two below; no purpose can then match, and select stops
  // with its error message.
  std::vector<std::string_view> accepted;
  const std::string upper_job = to_upper(trim_right(job));
  if (upper_job == "FORWARD") accepted = {"FORWARD"};
  // A plain DERIVATIVES command does not serve this job, which needs both results from a single
  // command.
  if (upper_job == "FORWARD&SENS") accepted = {"FORWARD&DER"};
  return select(ctx, commands.lines, iout, "BAS_EXE_SELECT", accepted);
}

SelectedCommand SEN_EXE_SELECT(RunContext& ctx, const ModelCommands& commands, int iout,
                               bool model_calculated) {
  std::vector<std::string_view> accepted = {"FORWARD"};
  // Replaces the list instead of adding to it, so a plain FORWARD command is not chosen when the
  // model calculates the sensitivities.
  if (model_calculated) accepted = {"DERIVATIVES", "FORWARD&DER"};
  return select(ctx, commands.lines, iout, "SEN_EXE_SELECT", accepted);
}

}  // namespace kalvorin
