// The method and runs of a sensitivity job, and the perturbed values of
// each run.
#include "sensitivity/sensitivity_jobs.h"

#include <algorithm>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "input/number_writer.h"
#include "model/template_writer.h"
#include "platform/output.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {
namespace {

// Settles how a sensitivity job gets its derivatives, then builds the parameter values for each of
// its runs. SEN_DEF comes first, because the IPERTURB it records in the state decides whether
// SEN_EXE_PERTURB perturbs anything. Both take run counts from runs_of_method, so a run number can
// be traced back to its parameter. The two runs of a central difference must be made in order,
// since the backward run needs the forward value left in the state. The divisors left there are
// what the difference quotients later divide by.
bool is_forward_and_sens(std::string_view job) { return to_upper(trim(job)) == "FORWARD&SENS"; }

// Model runs that a parameter's method needs: none for model-calculated
// derivatives, one for a forward and two for a central difference.
int runs_of_method(int isenmethod) { return isenmethod == 1 ? 1 : isenmethod == 2 ? 2 : 0; }

void write_perturbation_row(RunContext& ctx, int iout, const std::string& name, double value,
                            double perturbed, double divisor, bool forward) {
  write_line(ctx, iout, "");
  write_line(ctx, iout,
             " PARAMETER" + std::string(9, ' ') + "VALUE" + std::string(6, ' ') +
                 "PERTURBED VALUE" + std::string(3, ' ') + "DIFFERENCE" + std::string(3, ' ') +
                 "PERTURB DIRECTION");
  std::string row = " " + fit(name, 12) + "  ";
  append_G(row, value, 12, 5);
  row += "    ";
  append_G(row, perturbed, 12, 5);
  row += "    ";
  append_G(row, divisor, 12, 5);
  row += "  " + right_align(forward ? "FORWARD" : "BACKWARD", 12);
  write_line(ctx, iout, row);
}

// A perturbation that vanishes once the value is written into its template
// field would divide every sensitivity of the parameter by zero.
[[noreturn]] void stop_for_zero_divisor(RunContext& ctx, int iout, const std::string& name,
                                        const std::string& text, bool forward) {
  set_error_text(
      ctx, std::string("ERROR: The ") + (forward ? "" : "backward-") +
               "perturbed value of parameter \"" + trim_right(name) + "\" is the same as its " +
               (forward ? "unperturbed" : "forward-perturbed") +
               " value once written into its template field (" + text +
               "), so its sensitivities would be divided by zero. Give the parameter a nonzero "
               "PERTURBMIN or a larger PERTURBRAT, or widen its field in the template files "
               "(SEN_EXE_PERTURB)");
  write_line(ctx, iout, "");
  UTL_PRINT_ERROR_TEXT(ctx, iout);
  UTL_STOP(ctx);
}

}  // namespace

SensitivityJob SEN_DEF(RunContext& ctx, SensitivityState& state, std::string_view job, int iout,
                       const SensitivityProblem& problem, bool& sensdone,
                       SensitivityMatrix& sensitivities) {
  int taken = state.derivatives_taken;
  if (taken == 0) {
    sensitivities.fill(0.0);
    std::fill(state.done.begin(), state.done.end(), kNotObtained);
  }
  // A complete set on entry starts a new cycle. The local count is zeroed too, because the choice
  // of method below tests it and would otherwise stay with perturbation.
  if (sensdone) {
    state.derivatives_taken = 0;
    taken = 0;
  }
  sensdone = false;

  SensitivityJob defined;
  // The model's derivatives are used only while none have been taken. With an interface file and
  // methods 0 and 1 for two adjustable parameters, the first job is one model-calculated run; once
  // that is read, the next job perturbs the second parameter in one run.
  if (is_blank(state.interface.file) || taken > 0) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " Method of obtaining sensitivities is: PERTURBATION SENSITIVITY");
    defined.iperturb = 1;
    // The unperturbed run comes first in this job, so methods 2 and 1 give 1 + 2 + 1 = 4 runs.
    defined.nruns = is_forward_and_sens(job) ? 1 : 0;
    for (int k = 1; k <= problem.nadj(); ++k) {
      const int i = problem.iptr[k - 1];
      const int method = problem.isenmethod[i - 1];
      // Checked here because runs_of_method would count an invalid method as no runs at all.
      if (method < 0 || method > 2) {
        write_line(ctx, 0, "");
        write_line(ctx, 0,
                   " Programmer error: Value of ISENMETHOD (" + edit_I(method, 4) +
                       ") for parameter \"" + trim_right(problem.parameter_names[i - 1]) +
                       "\" is invalid (SEN_DEF)");
        UTL_STOP(ctx);
      }
      if (problem.adjustable[i - 1]) defined.nruns += runs_of_method(method);
    }
  } else {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " Method of obtaining sensitivities is: MODEL-CALCULATED SENSITIVITY");
    defined.iperturb = 0;
    defined.nruns = 1;
  }
  state.IPERTURB = defined.iperturb;
  return defined;
}

PerturbedRun SEN_EXE_PERTURB(RunContext& ctx, SensitivityState& state, std::string_view job,
                             int klptr, int iout, const SensitivityProblem& problem) {
  const int nadj = problem.nadj();
  const std::vector<double>& values = problem.values;
  const std::vector<std::string>& names = problem.parameter_names;
  PerturbedRun run;
  std::vector<double>& adjvals = run.adjvals;
  adjvals.resize(static_cast<std::size_t>(std::max(nadj, 0)));
  for (int k = 1; k <= nadj; ++k) adjvals[k - 1] = values[problem.iptr[k - 1] - 1];
  const bool forward_and_sens = is_forward_and_sens(job);
  if ((forward_and_sens && klptr == 1) || state.IPERTURB <= 0) return run;

  // The runs of the job perturb the parameters in order, one run each for a
  // forward difference, two (forward, then backward) for a central one.
  int count = forward_and_sens ? 1 : 0;
  int k = 0;
  for (int p = 1; p <= nadj; ++p) {
    // The count is the number of the last run belonging to parameter p. With methods 2 and 1 it
    // goes 2, 3, so run 2 is the first parameter's and run 3 the second's. A method 0 parameter
    // adds nothing and is passed over.
    count += runs_of_method(problem.method_of(p));
    if (count >= klptr) {
      k = p;
      break;
    }
  }
  // A run number beyond the job's last run leaves k at 0.
  if (k == 0 || state.divisor.size() < static_cast<std::size_t>(nadj))
    UTL_PROGRAMMER_ERROR(ctx, "SEN_EXE_PERTURB");
  run.ipert = k;
  const int i = problem.iptr[k - 1];
  // A central difference's backward run is the one equal to the count; a forward difference's
  // single run equals it too, hence the test of the method first.
  const bool forward = problem.isenmethod[i - 1] == 1 || klptr < count;
  const double value = values[i - 1];
  const double increment = problem.increments[k - 1];
  const double perturbed = forward ? value + increment : value - increment;

  double written = 0.0;
  std::string text;
  const int ifail = UTL_WRTSIG(
      ctx, perturbed, {problem.template_width[i - 1], problem.double_protocol, problem.nopoint, 25},
      text, written);
  if (ifail != 0) {
    set_error_text(ctx, value_text_error(ifail, names[i - 1]));
    UTL_STOP(ctx);
  }
  // The run gets the value as read back from its field, and the divisors use the same number, so
  // rounding in the field does not distort the quotient.
  adjvals[k - 1] = written;
  if (forward) {
    state.forward_value[k - 1] = written;
    state.divisor[k - 1] = written - value;
  }
  // Printed before the backward divisor is set, so a BACKWARD row shows the forward run's
  // difference.
  if (ctx.VERBOSE > 2) {
    write_perturbation_row(ctx, iout, names[i - 1], value, written, state.divisor[k - 1], forward);
  }
  // Replaces the forward difference by the distance between both written values, such as 2.02 -
  // 1.98 for a value of 2.
  if (!forward) state.divisor[k - 1] = state.forward_value[k - 1] - written;
  if (state.divisor[k - 1] == 0.0) stop_for_zero_divisor(ctx, iout, names[i - 1], text, forward);
  return run;
}

}  // namespace kalvorin
