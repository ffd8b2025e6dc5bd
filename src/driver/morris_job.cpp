// The screening job: design, runs trajectory by trajectory, effects, files.
#include "driver/morris_job.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/diagnostics.h"
#include "base/run_context.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "model/model_commands.h"
#include "model/template_writer.h"
#include "progress/progress.h"
#include "report/sensitivity_report.h"
#include "screening/morris_design.h"
#include "screening/morris_effects.h"
#include "screening/morris_files.h"
#include "screening/morris_page.h"

namespace kalvorin {
namespace {

[[noreturn]] void stop_with(RunContext& ctx, const std::string& message) {
  write_line(ctx, IOUT, "");
  write_line(ctx, IOUT, " ERROR: " + message);
  write_error_line(ctx, message);
  UTL_STOP(ctx);
}

// A trajectory as the templates carry it.
struct WrittenTrajectory {
  std::vector<double> values;  // NADJ values of each of the NADJ + 1 points
  std::vector<double> steps;   // NADJ: the move of step s + 1 in the cube
};

// The weighted sum of squared residuals of SIMULATED, with the square-root
// weight matrix (correlated weights included).
class Objective {
 public:
  explicit Objective(const ProblemDependents& d)
      : observed_(d.observed), residuals_(d.observed.size()), weighted_(d.observed.size()) {
    // The matrix's entries decoded once: the product follows every model run.
    // Without correlations it is a diagonal, one pass over the residuals.
    const CDMATRIX& ws = d.weights.sqrt_weight_matrix;
    diagonal_.assign(observed_.size(), 0.0);
    for_each_entry(ws, [&](int k, int row, int col) {
      const double value = ws.DVAL[static_cast<std::size_t>(k - 1)];
      entries_.push_back({row - 1, col - 1, value});
      if (row == col) diagonal_[static_cast<std::size_t>(row - 1)] = value;
      only_diagonal_ = only_diagonal_ && row == col;
    });
  }
  double operator()(std::span<const double> simulated) {
    const std::size_t ndep = observed_.size();
    double sum = 0.0;
    if (only_diagonal_) {
      for (std::size_t j = 0; j < ndep; ++j) {
        const double w = diagonal_[j] * (observed_[j] - simulated[j]);
        sum += w * w;
      }
      return sum;
    }
    for (std::size_t j = 0; j < ndep; ++j) residuals_[j] = observed_[j] - simulated[j];
    std::fill(weighted_.begin(), weighted_.end(), 0.0);
    for (const Entry& e : entries_)
      weighted_[static_cast<std::size_t>(e.row)] +=
          e.value * residuals_[static_cast<std::size_t>(e.col)];
    for (double w : weighted_) sum += w * w;
    return sum;
  }

 private:
  struct Entry {
    int row, col;  // from 0
    double value;
  };
  const std::vector<double>& observed_;
  std::vector<Entry> entries_;
  std::vector<double> diagonal_;
  bool only_diagonal_ = true;
  std::vector<double> residuals_, weighted_;
};

class MorrisJob {
 public:
  MorrisJob(RunContext& ctx, const Problem& problem, const RunMakers& makers)
      : ctx_(ctx),
        problem_(problem),
        makers_(makers),
        options_(problem.options.screening),
        p_(problem.parameters),
        n_(static_cast<std::size_t>(p_.nadj())),
        per_trajectory_(p_.nadj() + 1),
        ranges_(adjustable_ranges(p_)),
        files_(morris_file_names(problem.options.outname)),
        objective_effects_(p_.nadj(), 1),
        observation_effects_(p_.nadj(), problem.ndep()),
        objective_(problem.dependents),
        phi_(n_ + 1) {
    for (int i : p_.iptr) {
      const auto k = static_cast<std::size_t>(i - 1);
      names_.parameters.push_back(p_.name[k]);
      names_.groups.push_back(p_.group[k]);
      widths_.push_back(p_.template_width[k]);
    }
  }

  void run() {
    if ((std::numeric_limits<int>::max() - 1) / per_trajectory_ < options_.trajectories) {
      stop_with(ctx_, "GLOBAL = MORRIS: " + std::to_string(options_.trajectories) +
                          " trajectories of " + std::to_string(per_trajectory_) +
                          " model runs are more runs than can be counted");
    }
    trajectories_ = make_trajectories(p_.nadj(), options_.trajectories, options_.levels,
                                      static_cast<std::uint64_t>(options_.seed));
    // Writing the design first checks every point before the first run and
    // leaves the design to replay even when a run fails.
    write_morris_design_csv(ctx_, files_.design, names_, options_.trajectories,
                            [&](int t) { return written(t).values; });
    const int nruns = options_.trajectories * per_trajectory_;
    // Beside the main output file's layout: its user learns of the job on
    // standard error.
    write_note(ctx_, "global screening by elementary effects (GLOBAL = MORRIS): " +
                         std::to_string(options_.trajectories) + " trajectories of " +
                         std::to_string(per_trajectory_) + " model runs, " +
                         std::to_string(options_.levels) +
                         " levels, SEED = " + std::to_string(options_.seed));
    batch_.job = "MORRIS";
    batch_.nruns = nruns;
    const ModelCommands& commands = problem_.commands;
    const SelectedCommand selected =
        BAS_EXE_SELECT(ctx_, commands, IOUT,
                       commands.forward_and_derivatives ? "FORWARD&SENS" : "FORWARD");
    batch_.icommand = selected.number;
    batch_.command = selected.command;
    makers_.progress.job_started(batch_.job, nruns);
    for (int t = 0; t < options_.trajectories; ++t) {
      const WrittenTrajectory w = written(t);
      const int first = t * per_trajectory_ + 1;
      if (makers_.parallel != nullptr) {
        run_trajectory_in_parallel(t, w, first);
      } else {
        run_trajectory_serially(t, w, first);
      }
    }
    makers_.progress.job_finished();
    write_results();
  }

 private:
  // The points of trajectory T written through the number writer in their
  // template fields; stops when a value does not fit or a field is too
  // narrow to tell two levels apart.
  WrittenTrajectory written(int t) const {
    const Trajectory& trajectory = trajectories_[static_cast<std::size_t>(t)];
    const std::vector<int> levels = trajectory_levels(trajectory, options_.levels);
    const ValueTextSettings settings{kNoDecimalPoint, kDoublePrecisionWriting,
                                     static_cast<int>(kParameterTextLength)};
    auto level_value = [&](std::size_t s, std::size_t k) {
      return value_at(ranges_[k], levels[s * n_ + k] / (options_.levels - 1.0));
    };
    auto write = [&](const std::vector<int>& widths, const std::vector<std::string>& names,
                     std::vector<double>& values) {
      std::vector<std::string> texts;
      if (write_value_texts(ctx_, settings, widths, names, values, texts)) return;
      UTL_PRINT_ERROR_TEXT(ctx_, IOUT);
      UTL_STOP(ctx_);
    };
    WrittenTrajectory w;
    std::vector<double> point(n_);
    for (std::size_t k = 0; k < n_; ++k) point[k] = level_value(0, k);
    write(widths_, names_.parameters, point);
    w.values = point;
    // Each step moves one parameter: only its value is written anew.
    for (std::size_t s = 0; s < n_; ++s) {
      const auto k = static_cast<std::size_t>(trajectory.order[s]);
      std::vector<double> moved = {level_value(s + 1, k)};
      write({widths_[k]}, {names_.parameters[k]}, moved);
      point[k] = moved[0];
      w.values.insert(w.values.end(), point.begin(), point.end());
    }
    for (std::size_t s = 0; s < n_; ++s) {
      const auto k = static_cast<std::size_t>(trajectory.order[s]);
      const double before = w.values[s * n_ + k], after = w.values[(s + 1) * n_ + k];
      const double step = coordinate_of(ranges_[k], after) - coordinate_of(ranges_[k], before);
      if (!(std::isfinite(step) && step != 0.0)) {
        stop_with(ctx_, "The template field of parameter \"" + trim(names_.parameters[k]) +
                            "\" (width " + std::to_string(widths_[k]) +
                            ") is too narrow to tell its levels apart: it carries " +
                            trim(edit_G(before, 14, 7)) +
                            " for both ends of a step of GLOBAL = MORRIS");
      }
      w.steps.push_back(step);
    }
    return w;
  }

  // Column N (run N of the job) of the parameter values: point S of the
  // trajectory W, the parameters that are not adjustable at their values as
  // written for the forward run.
  void fill_parameters(int n, const WrittenTrajectory& w, int s) {
    std::span<double> column = parvals_.column(n);
    std::copy(p_.value.begin(), p_.value.end(), column.begin());
    for (std::size_t k = 0; k < n_; ++k)
      column[static_cast<std::size_t>(p_.iptr[k] - 1)] =
          w.values[static_cast<std::size_t>(s) * n_ + k];
  }

  // The effects of step S + 1 of trajectory T, from runs BEFORE and BEFORE + 1.
  void add_effects(int t, const WrittenTrajectory& w, std::size_t s, int before) {
    const int k = trajectories_[static_cast<std::size_t>(t)].order[s];
    objective_effects_.add(k, {&phi_[s], 1}, {&phi_[s + 1], 1}, w.steps[s]);
    observation_effects_.add(k, simvals_.column(before), simvals_.column(before + 1), w.steps[s]);
  }

  // On runners: the whole trajectory in one batch, its columns in place of
  // the last trajectory's.
  void run_trajectory_in_parallel(int t, const WrittenTrajectory& w, int first) {
    parvals_.set_first_column(first);
    simvals_.set_first_column(first);
    batch_.runs.clear();
    for (int s = 0; s < per_trajectory_; ++s) {
      fill_parameters(first + s, w, s);
      batch_.runs.push_back(first + s);
    }
    makers_.parallel->make_runs(batch_, parvals_, simvals_);
    for (int s = 0; s < per_trajectory_; ++s)
      phi_[static_cast<std::size_t>(s)] = objective_(simvals_.column(first + s));
    for (std::size_t s = 0; s < n_; ++s) add_effects(t, w, s, first + static_cast<int>(s));
  }

  // One run after another in two columns: the run before the step and the
  // run after it; the one after becomes the next step's one before.
  void run_trajectory_serially(int t, const WrittenTrajectory& w, int first) {
    for (int s = 0; s < per_trajectory_; ++s) {
      const int n = first + s;
      if (s > 1) {
        const std::span<const double> after = simvals_.column(n - 1);
        std::copy(after.begin(), after.end(), simvals_.column(n - 2).begin());
      }
      const int window = std::max(first, n - 1);
      parvals_.set_first_column(window);
      simvals_.set_first_column(window);
      fill_parameters(n, w, s);
      batch_.runs.assign(1, n);
      makers_.serial->make_runs(batch_, parvals_, simvals_);
      makers_.progress.run_finished();
      phi_[static_cast<std::size_t>(s)] = objective_(simvals_.column(n));
      if (s > 0) add_effects(t, w, static_cast<std::size_t>(s - 1), n - 1);
    }
  }

  void write_results() {
    write_morris_csv(ctx_, files_.effects, names_, objective_effects_);
    write_morris_obs_csv(ctx_, files_.observations, names_, problem_.dependents.weights.names,
                         observation_effects_);
    write_note(ctx_, "elementary effects written to \"" + files_.effects + "\" and \"" +
                         files_.observations + "\"; the design to \"" + files_.design + "\"");
    // The page was written by the sensitivity job in the same cases.
    if (!problem_.options.report || problem_.ndep() == 0) return;
    const std::string page = report_file_names(problem_.options.outname).html;
    const MorrisPageFacts facts{options_.trajectories, options_.levels, options_.seed};
    if (!add_page_section(ctx_, page, morris_page_section(names_, objective_effects_, facts)))
      write_warning(ctx_, "the report page \"" + page +
                              "\" was not found; the screening's section is "
                              "not on it");
  }

  RunContext& ctx_;
  const Problem& problem_;
  const RunMakers& makers_;
  const ScreeningOptions& options_;
  const ParameterTable& p_;
  const std::size_t n_;
  const int per_trajectory_;
  const std::vector<ParameterRange> ranges_;
  const MorrisFileNames files_;
  ScreenedNames names_;
  std::vector<int> widths_;
  std::vector<Trajectory> trajectories_;
  RunBatch batch_;
  // The columns of one trajectory's runs on runners, of two runs serially.
  const int columns_ = makers_.parallel != nullptr ? per_trajectory_ : 2;
  RunColumns parvals_{p_.npar(), columns_};
  RunColumns simvals_{problem_.ndep(), columns_};
  EffectTable objective_effects_, observation_effects_;
  Objective objective_;
  std::vector<double> phi_;  // the objective function at each point of a trajectory
};

}  // namespace

std::vector<ParameterRange> adjustable_ranges(const ParameterTable& p) {
  std::vector<ParameterRange> ranges;
  for (int i : p.iptr) {
    const auto k = static_cast<std::size_t>(i - 1);
    ranges.push_back({p.name[k], p.lower_bound[k], p.upper_bound[k], p.ln[k] > 0});
  }
  return ranges;
}

void run_morris_job(RunContext& ctx, const Problem& problem, const RunMakers& makers) {
  if (!problem.options.screening.morris) return;
  if (problem.nadj() == 0) {
    write_warning(ctx,
                  "GLOBAL = MORRIS: no parameter is adjustable, so there is nothing to screen");
    return;
  }
  MorrisJob job(ctx, problem, makers);
  job.run();
}

}  // namespace kalvorin
