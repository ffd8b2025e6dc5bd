// What every model run of the problem shares.
#include "driver/problem.h"

#include "base/run_context.h"
#include "base/run_settings.h"

namespace kalvorin {

ModelRunSetup model_run_setup(RunContext& ctx, const Problem& problem, int progress_unit) {
  ModelRunSetup setup;
  setup.parameter_names = problem.parameters.name;
  setup.widths = problem.parameters.template_width;
  setup.nopoint = kNoDecimalPoint ? 1 : 0;
  setup.double_protocol = kDoublePrecisionWriting ? 1 : 0;
  // Taken from the weights so that the extracted values follow the order of the weight matrix.
  setup.observation_names = problem.dependents.weights.names;
  setup.read_category = {true};
  setup.progress_unit = progress_unit;
  setup.extraction_unit = IOUT;
  setup.cleared_files = model_output_files_to_clear(ctx, problem.model_interface);
  return setup;
}

SensitivityProblem sensitivity_problem(const Problem& problem) {
  // This has to stay a reference: the result refers to these tables, and a local copy would be
  // gone on return. Most tables have one entry per parameter, but iptr and increments have one per
  // adjustable parameter, so entry k of increments belongs to parameter number iptr[k]. Designated
  // initialisers must follow the declaration order of the fields.
  const ParameterTable& p = problem.parameters;
  return {.parameter_names = p.name,
          .values = p.value,
          .adjustable = p.adjustable,
          .ln = p.ln,
          .bscal = p.bscal,
          .isenmethod = p.isenmethod,
          .template_width = p.template_width,
          .iptr = p.iptr,
          .increments = p.perturbation,
          .dependent_names = problem.dependents.weights.names,
          .nopoint = kNoDecimalPoint ? 1 : 0,
          .double_protocol = kDoublePrecisionWriting ? 1 : 0};
}

}  // namespace kalvorin
