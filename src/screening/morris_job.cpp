// The screening job: design, runs trajectory by trajectory, effects, files.
#include "screening/morris_job.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/diagnostics.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "input/number_format.h"
#include "input/text_util.h"
#include "model/model_commands.h"
#include "model/template_writer.h"
#include "platform/output.h"
#include "progress/progress.h"
#include "report/sensitivity_report.h"
#include "screening/morris_design.h"
#include "screening/morris_effects.h"
#include "screening/morris_files.h"
#include "screening/morris_page.h"

namespace kalvorin {
namespace {

// The design as the templates carry it: the values written, and the step of
// each trajectory's moves in the cube measured between those values.
struct WrittenDesign {
  // The order of moves in each trajectory is still needed after the runs, to tell which parameter
  // an effect belongs to.
  std::vector<Trajectory> trajectories;
  std::vector<double> values;  // NADJ per point, NADJ + 1 points per trajectory
  std::vector<double> steps;   // NADJ per trajectory: the move of step s + 1
};

// Reports on the run's output and on standard error before stopping. Callers continue as if it
// does not return, so UTL_STOP must not come back.
[[noreturn]] void stop_with(const std::string& message) {
  write_line(IOUT, "");
  write_line(IOUT, " ERROR: " + message);
  write_error_line(message);
  UTL_STOP();
}

// Builds the design in the order of p.iptr, so index k means the same parameter in widths, names,
// ranges and points. Each point goes from grid levels to parameter values and through the
// template's number format before it is stored. The steps are then measured between stored values
// instead of taken from the nominal grid, because an effect must be divided by the distance the
// model was really moved.
WrittenDesign written_design(const ScreeningOptions& options, const ParameterTable& p,
                             const std::vector<ParameterRange>& ranges) {
  const int nadj = p.nadj();
  const auto n = static_cast<std::size_t>(nadj);
  std::vector<int> widths;
  std::vector<std::string> names;
  for (int i : p.iptr) {
    // The entries of iptr count from 1, hence the shift to index the vectors.
    widths.push_back(p.template_width[static_cast<std::size_t>(i - 1)]);
    names.push_back(p.name[static_cast<std::size_t>(i - 1)]);
  }
  WrittenDesign d;
  d.trajectories = make_trajectories(nadj, options.trajectories, options.levels,
                                     static_cast<std::uint64_t>(options.seed));
  const ValueTextSettings settings{kNoDecimalPoint, kDoublePrecisionWriting,
                                   static_cast<int>(kParameterTextLength)};
  std::vector<double> point(n);
  std::vector<std::string> texts;
  for (const Trajectory& t : d.trajectories) {
    const std::vector<int> levels = trajectory_levels(t, options.levels);
    // Where this trajectory's points start in the flat vector: with three parameters each
    // trajectory takes 4 x 3 = 12 values, so the second starts at 12.
    const std::size_t first = d.values.size();
    for (std::size_t s = 0; s <= n; ++s) {
      for (std::size_t k = 0; k < n; ++k)
        point[k] = value_at(ranges[k], levels[s * n + k] / (options.levels - 1.0));
      // The point is stored only after this call, since the design keeps values as the template
      // fields carry them. A value that cannot be written ends the job before any model run.
      if (!write_value_texts(settings, widths, names, point, texts)) {
        UTL_PRINT_ERROR_TEXT(IOUT);
        UTL_STOP();
      }
      d.values.insert(d.values.end(), point.begin(), point.end());
    }
    for (std::size_t s = 0; s < n; ++s) {
      // Move s changes one parameter, order[s], between points s and s + 1. With n = 3, s = 1 and
      // k = 2, the two values are at first + 5 and first + 8.
      const auto k = static_cast<std::size_t>(t.order[s]);
      const double before = d.values[first + s * n + k];
      const double after = d.values[first + (s + 1) * n + k];
      const double step = coordinate_of(ranges[k], after) - coordinate_of(ranges[k], before);
      // Two levels that come out as the same text give a step of 0, and dividing by it would ruin
      // the effect. The message can print one value for both ends for that reason.
      if (!(std::isfinite(step) && step != 0.0)) {
        stop_with("The template field of parameter \"" + trim(names[k]) + "\" (width " +
                  std::to_string(widths[k]) +
                  ") is too narrow to tell its levels apart: it carries " +
                  trim(edit_G(before, 14, 7)) + " for both ends of a step of GLOBAL = MORRIS");
      }
      d.steps.push_back(step);
    }
  }
  return d;
}

// The weighted sum of squared residuals of SIMULATED, with the square-root
// weight matrix (correlated weights included).
class Objective {
 public:
  // Keeps a reference, so the dependents must outlive this object. The work vectors are sized once
  // here and overwritten by each call.
  explicit Objective(const ProblemDependents& d)
      : d_(d), residuals_(d.observed.size()), weighted_(d.observed.size()) {}
  double operator()(std::span<const double> simulated) {
    const std::size_t ndep = residuals_.size();
    // Without observations the objective is 0 for each run, and the matrix product is skipped.
    if (ndep == 0) return 0.0;
    for (std::size_t j = 0; j < ndep; ++j) residuals_[j] = d_.observed[j] - simulated[j];
    // Squaring after the product with the root applies the weights: residuals 1 and 2 with a
    // diagonal root of 2 and 3 become 2 and 6, and the sum is 40.
    UTL_MATMULVEC_SUB_CDM_ODV_D(static_cast<int>(ndep), d_.weights.sqrt_weight_matrix,
                                residuals_, weighted_);
    double sum = 0.0;
    for (double w : weighted_) sum += w * w;
    return sum;
  }

 private:
  const ProblemDependents& d_;
  std::vector<double> residuals_, weighted_;
};

}  // namespace

// Ranges come out in iptr order, which lets callers index them together with the design's columns.
// A positive ln entry marks a parameter as sampled in the logarithm.
std::vector<ParameterRange> adjustable_ranges(const ParameterTable& p) {
  std::vector<ParameterRange> ranges;
  for (int i : p.iptr) {
    const auto k = static_cast<std::size_t>(i - 1);
    ranges.push_back({p.name[k], p.lower_bound[k], p.upper_bound[k], p.ln[k] > 0});
  }
  return ranges;
}

// Runs the whole screening, or returns at once when it is not asked for. The design is complete
// before the first model run, so a template field that is too narrow costs no model time. Each
// trajectory is then run and reduced to effects, and only these accumulate, which keeps memory
// independent of the number of trajectories apart from the design itself.
void run_morris_job(const Problem& problem, const RunMakers& makers) {
  const ScreeningOptions& options = problem.options.screening;
  if (!options.morris) return;
  const ParameterTable& p = problem.parameters;
  const int nadj = p.nadj(), npar = p.npar(), ndep = problem.ndep();
  if (nadj == 0) {
    write_warning("GLOBAL = MORRIS: no parameter is adjustable, so there is nothing to screen");
    return;
  }
  const std::vector<ParameterRange> ranges = adjustable_ranges(p);
  // Dividing avoids the overflow that the product itself could cause. With nadj = 9 there are 10
  // runs per trajectory, so at most 214748364 trajectories pass. This must come before the design
  // is built and before nruns is computed in int.
  if ((std::numeric_limits<int>::max() - 1) / (nadj + 1) < options.trajectories) {
    stop_with("GLOBAL = MORRIS: " + std::to_string(options.trajectories) + " trajectories of " +
              std::to_string(nadj + 1) + " model runs are more runs than can be counted");
  }
  const WrittenDesign design = written_design(options, p, ranges);
  ScreenedNames names;
  for (int i : p.iptr) {
    names.parameters.push_back(p.name[static_cast<std::size_t>(i - 1)]);
    names.groups.push_back(p.group[static_cast<std::size_t>(i - 1)]);
  }
  const MorrisFileNames files = morris_file_names(problem.options.outname);
  write_morris_design_csv(files.design, names, design.values);

  const int per_trajectory = nadj + 1;
  const int nruns = options.trajectories * per_trajectory;
  write_line(IOUT, "");
  write_line(IOUT, " Global screening by elementary effects (GLOBAL = MORRIS): " +
                       std::to_string(options.trajectories) + " trajectories of " +
                       std::to_string(per_trajectory) + " model runs, " +
                       std::to_string(options.levels) + " levels, SEED = " +
                       std::to_string(options.seed));
  RunBatch batch;
  batch.job = "MORRIS";
  batch.nruns = nruns;
  BAS_EXE_SELECT(IOUT, forward_and_derivatives_available() ? "FORWARD&SENS" : "FORWARD",
                 batch.icommand, &batch.command);

  // One trajectory's runs at a time: its columns are reused by the next.
  RunColumns parvals(npar, per_trajectory), simvals(ndep, per_trajectory);
  // The objective is one series; the other table has one series per observation, filled from the
  // same runs and steps.
  EffectTable objective_effects(nadj, 1), observation_effects(nadj, ndep);
  Objective objective(problem.dependents);
  std::vector<double> phi(static_cast<std::size_t>(per_trajectory));
  const auto n = static_cast<std::size_t>(nadj);
  progress().job_started(batch.job, nruns);
  for (std::size_t t = 0; t < design.trajectories.size(); ++t) {
    // Run numbers count from 1 across the whole job: with four runs per trajectory, the third
    // trajectory (t = 2) starts at run 9. Both column sets are moved to that number so that they
    // can be addressed by run.
    const int first = static_cast<int>(t) * per_trajectory + 1;
    parvals.set_first_column(first);
    simvals.set_first_column(first);
    for (int s = 0; s < per_trajectory; ++s) {
      std::span<double> column = parvals.column(first + s);
      // Starts from the full parameter set, so parameters that are not adjustable keep their
      // values; this also clears what the previous trajectory left in the reused column.
      std::copy(p.value.begin(), p.value.end(), column.begin());
      // With n = 3, t = 1 and s = 2 the point starts at (4 + 2) x 3 = 18 in the flat vector.
      const double* point = &design.values[(t * (n + 1) + static_cast<std::size_t>(s)) * n];
      for (std::size_t k = 0; k < n; ++k) column[static_cast<std::size_t>(p.iptr[k] - 1)] = point[k];
    }
    // The parallel maker gets the trajectory as one batch. The serial one gets a single run at a
    // time, so that progress can be reported after each.
    if (makers.parallel != nullptr) {
      batch.runs.clear();
      for (int s = 0; s < per_trajectory; ++s) batch.runs.push_back(first + s);
      makers.parallel->make_runs(batch, parvals, simvals);
    } else {
      for (int s = 0; s < per_trajectory; ++s) {
        batch.runs.assign(1, first + s);
        makers.serial->make_runs(batch, parvals, simvals);
        progress().run_finished();
      }
    }
    // The objective needs the simulated values of the finished runs, and must be taken before the
    // next trajectory reuses the columns.
    for (int s = 0; s < per_trajectory; ++s)
      phi[static_cast<std::size_t>(s)] = objective(simvals.column(first + s));
    const Trajectory& trajectory = design.trajectories[t];
    for (std::size_t s = 0; s < n; ++s) {
      // Runs s and s + 1 differ only in parameter k, so the whole change in output is credited to
      // it. Here phi is indexed from 0 within the trajectory, while the columns are addressed by
      // run number.
      const int k = trajectory.order[s];
      const double step = design.steps[t * n + s];
      const int before = first + static_cast<int>(s);
      objective_effects.add(k, {&phi[s], 1}, {&phi[s + 1], 1}, step);
      observation_effects.add(k, simvals.column(before), simvals.column(before + 1), step);
    }
  }
  progress().job_finished();

  write_morris_csv(files.effects, names, objective_effects);
  // The observation names must be in the order of the simulated values, since the series are
  // matched to names by position.
  write_morris_obs_csv(files.observations, names, problem.dependents.weights.names,
                       observation_effects);
  write_line(IOUT, "");
  write_line(IOUT, " Elementary effects written to \"" + files.effects + "\" and \"" +
                       files.observations + "\"; the design to \"" + files.design + "\"");
  // The sensitivity report's page, written by the sensitivity job, gets the
  // screening's section.
  if (problem.options.report && ndep > 0) {
    const std::string page = report_file_names(problem.options.outname).html;
    const MorrisPageFacts facts{options.trajectories, options.levels, options.seed};
    if (!add_page_section(page, morris_page_section(names, objective_effects, facts)))
      write_warning("the report page \"" + page + "\" was not found; the screening's section is "
                    "not on it");
  }
}

}  // namespace kalvorin
