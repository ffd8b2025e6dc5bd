// kalvorin --check FILE: initialisation as a run makes it, the echo kept
// aside in a temporary file, then one summary line instead of the runs.
#include "driver/problem_check.h"

#include <exception>
#include <new>
#include <string_view>

#include "base/diagnostics.h"
#include "base/run_context.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "cli/command_line.h"
#include "driver/initialisation.h"
#include "input/block_reader.h"
#include "input/number_format.h"
#include "model/model_commands.h"
#include "parallel/dispatcher.h"
#include "platform/env.h"
#include "platform/temp_file.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// The echo, and where in it the initialisation step now under way began:
// the message of a stop that writes it only there is what follows.
struct Echo {
  RunContext& ctx;
  std::string path;
  std::size_t step_start = 0;

  void mark_step() {
    ctx.units.flush(IOUT);
    std::string text;
    if (ctx.env().read_file(path, text)) step_start = text.size();
  }

  // What the step that stopped wrote to the echo.
  std::string since_step() const {
    ctx.units.flush(IOUT);
    std::string text;
    if (!ctx.env().read_file(path, text) || text.size() <= step_start) return {};
    return text.substr(step_start);
  }
};

std::string count(int n, std::string_view what) {
  return std::to_string(n) + " " + std::string(what);
}

// Reads the whole problem; true when nothing stopped it.
bool check_steps(RunContext& ctx, const std::string& input_name, Echo& echo) {
  if (int status = ctx.units.open(IOUT, echo.path, FileStatus::kReplace, FileAction::kWrite)) {
    write_error_line(ctx, "cannot write the echo of the check to \"" + echo.path + "\" (status " +
                              std::to_string(status) + ")");
    return false;
  }
  write_line(ctx, IOUT, std::string(20, ' ') + "Output from program " + kProgramName);
  write_line(ctx, IOUT, std::string(80, '-'));
  echo.mark_step();
  if (int status = ctx.units.open(IN, input_name, FileStatus::kOld, FileAction::kRead)) {
    ctx.console.write_line(" File open failed--status = " + edit_I(status, 6));
    UTL_STOP(ctx);
  }
  write_line(ctx, IOUT, "");
  write_line(ctx, IOUT, " Reading input from file: " + input_name);

  RunState run;
  Problem problem = run_initialisation(ctx, run, [&echo] { echo.mark_step(); });
  echo.mark_step();
  bool parallel = false;
  DispatcherState dispatcher;
  PLL_INI_CHECK(ctx, dispatcher, IN, IOUT, parallel);
  warn_unread_blocks(ctx, IN);
  ctx.console.write_line(" Input " + input_name +
                         " checked: " + count(problem.nadj(), "adjustable parameters, ") +
                         count(problem.ndep(), "observations used, ") +
                         count(planned_model_runs(problem), "model runs to make") +
                         (parallel ? " on the runners" : ""));
  return true;
}

}  // namespace

namespace {

// The jobs of the control loop.
int planned_job_runs(const Problem& problem) {
  const ParameterTable& p = problem.parameters;
  int perturbation = 0;
  for (int k = 0; k < p.nadj(); ++k) {
    const int method = p.isenmethod[p.iptr[k] - 1];
    if (method == 1 || method == 2) perturbation += method;
  }
  if (is_blank(problem.options.derivatives_interface_file)) return 1 + perturbation;
  // The first sensitivity job reads the model's derivatives. After a run
  // that gave both, a job that leaves nothing to perturbation starts over
  // with the derivatives command.
  if (problem.commands.forward_and_derivatives) return 1 + (perturbation > 0 ? perturbation : 1);
  return 2 + perturbation;
}

}  // namespace

int planned_model_runs(const Problem& problem) {
  const ScreeningOptions& screening = problem.options.screening;
  // The screening follows with its trajectories of one run more than the
  // adjustable parameters; without any it makes none.
  const int morris = screening.morris && problem.nadj() > 0
                         ? screening.trajectories * (problem.nadj() + 1)
                         : 0;
  return planned_job_runs(problem) + morris;
}

int check_main(int argc, const char* const* argv) {
  SystemEnv system;
  RunContext ctx(system);
  if (argc != 3 || is_blank(argv[2])) {
    ctx.console.write_error_line(
        "kalvorin: --check needs the input file as its one argument "
        "(kalvorin --check FILE)");
    return kUsageExitStatus;
  }
  return check_problem(ctx, trim(argv[2]));
}

int check_problem(RunContext& ctx, const std::string& input_name) {
  Echo echo{ctx, create_temporary_file("kalvorin-check-")};
  if (echo.path.empty()) {
    write_error_line(ctx, "cannot create a temporary file for the echo of the check");
    return 1;
  }
  bool sound = false;
  try {
    sound = check_steps(ctx, input_name, echo);
  } catch (const StopRequest&) {
  } catch (const std::bad_alloc&) {
    ctx.console.write_line(" Error: Memory allocation failure -- STOP EXECUTION");
  } catch (const std::exception& failure) {
    ctx.console.write_line(std::string(" Unexpected failure: ") + failure.what());
  }
  // A stop that wrote its message only to the echo, as a run writes it
  // only to KALVORIN.out: the console is where the check reports.
  if (!sound && ctx.units.is_open(IOUT) && is_blank(ctx.ERROR_TEXT)) {
    std::string text = echo.since_step();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty()) ctx.console.write_line(text);
  }
  ctx.units.close_all();
  ctx.env().file_delete(echo.path);
  ctx.console.flush();
  return sound ? 0 : 1;
}

}  // namespace kalvorin
