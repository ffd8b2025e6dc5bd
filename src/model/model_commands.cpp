// Reading, checking, echoing and selecting the model command lines.
#include "model/model_commands.h"

#include "base/run_settings.h"
#include "base/stop.h"
#include "input/block_reader.h"
#include "input/filters.h"
#include "input/key_item_list.h"
#include "input/text_util.h"
#include "platform/output.h"

namespace kalvorin {
namespace {

// Fills FIELD of every command from column KEYITEM (a text filter rejects
// no value).
void fill(std::vector<ModelCommand>& commands, const KeyItemListPtr& head, const char* keyitem,
          std::size_t length, std::string ModelCommand::*field) {
  const int n = static_cast<int>(commands.size());
  std::vector<std::string> values(n);
  for (int i = 0; i < n; ++i) values[i] = commands[i].*field;
  UTL_FILTERLIST_C(head, {.keyitem = keyitem, .ndim = n, .length = length}, values);
  for (int i = 0; i < n; ++i) commands[i].*field = values[i];
}

void write_echo(const std::vector<ModelCommand>& commands, int iout) {
  write_line(iout, "");
  write_line(iout, "");
  write_line(iout, " ECHO MODEL COMMAND LINES:");
  write_line(iout, "");
  write_line(iout, " Command ID    Purpose       Command Line");
  std::string underline(" ");
  underline.append(12, '-').append(2, ' ').append(12, '-').append(2, ' ').append(50, '-');
  write_line(iout, underline);
  for (const ModelCommand& c : commands) {
    std::string row(" ");
    row.append(fit(c.id, 12)).append("  ").append(fit(c.purpose, 12)).append("  ");
    row.append(trim_right(c.command));
    write_line(iout, row);
  }
}

// The first command whose purpose is one of ACCEPTED; stops when there is
// no command at all or none with such a purpose.
SelectedCommand select(const std::vector<ModelCommand>& commands, int iout, const char* routine,
                       const std::vector<std::string_view>& accepted) {
  if (commands.empty()) {
    write_line(iout, "");
    write_line(iout,
               std::string(" ERROR: No command lines defined for BASIC Module (") + routine + ")");
    UTL_STOP();
  }
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string purpose = to_upper(trim_right(commands[i].purpose));
    for (std::string_view wanted : accepted) {
      if (purpose == wanted) return {static_cast<int>(i) + 1, commands[i].command};
    }
  }
  write_line(iout, "");
  write_line(iout, " ERROR: List of command lines does not include a command for which");
  write_line(iout, std::string(" PURPOSE equals FORWARD (") + routine + ")");
  UTL_STOP();
}

}  // namespace

ModelCommands BAS_INI_MODELEXEC(int in, int iout, const std::string& derivatives_interface_file) {
  ModelCommands commands;
  const BlockEntries block = UTL_READBLOCK({.label = "MODEL_COMMAND_LINES",
                                            .inunit = in,
                                            .iout = iout,
                                            .keyitem = "COMMAND",
                                            .default_order = {"COMMAND", "PURPOSE", "COMMANDID"}});
  commands.lines.assign(static_cast<std::size_t>(block.number), ModelCommand{"", "FORWARD", ""});
  fill(commands.lines, block.head, "COMMAND", kCommandLength, &ModelCommand::command);
  fill(commands.lines, block.head, "PURPOSE", kCommandIdLength, &ModelCommand::purpose);
  fill(commands.lines, block.head, "COMMANDID", kCommandIdLength, &ModelCommand::id);
  int nerr = 0;
  write_echo(commands.lines, iout);
  for (const ModelCommand& c : commands.lines) {
    const std::string purpose = to_upper(trim_right(c.purpose));
    if (purpose == "FORWARD&DER") {
      if (is_blank(derivatives_interface_file)) {
        write_line(iout, "");
        write_line(iout,
                   " ERROR: Command purpose FORWARD&DER is specified, but no Derivatives "
                   "Interface");
        write_line(iout, " file has been defined.");
        UTL_STOP();
      }
      commands.forward_and_derivatives = true;
    } else if (purpose != "FORWARD" && purpose != "DERIVATIVES") {
      write_line(iout, "");
      write_line(iout, " ERROR: Command purpose \"" + trim_right(c.purpose) +
                           "\" for Command ID \"" + trim_right(c.id) + "\"");
      write_line(iout,
                 " is invalid.  Purpose must be FORWARD, DERIVATIVES, or FORWARD&DER "
                 "(BAS_INI_MODELEXEC)");
      ++nerr;
    }
  }
  if (nerr > 0) UTL_STOP();
  return commands;
}

SelectedCommand BAS_EXE_SELECT(const ModelCommands& commands, int iout, std::string_view job) {
  std::vector<std::string_view> accepted;
  const std::string upper_job = to_upper(trim_right(job));
  if (upper_job == "FORWARD") accepted = {"FORWARD"};
  if (upper_job == "FORWARD&SENS") accepted = {"FORWARD&DER"};
  return select(commands.lines, iout, "BAS_EXE_SELECT", accepted);
}

SelectedCommand SEN_EXE_SELECT(const ModelCommands& commands, int iout, bool model_calculated) {
  std::vector<std::string_view> accepted = {"FORWARD"};
  if (model_calculated) accepted = {"DERIVATIVES", "FORWARD&DER"};
  return select(commands.lines, iout, "SEN_EXE_SELECT", accepted);
}

}  // namespace kalvorin
