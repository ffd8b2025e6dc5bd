// The cycle of the control loop: select a job, work out the parameter
// values of its runs, make the runs, finish the job.
#include "driver/control_loop.h"

#include <algorithm>
#include <memory>

#include "base/background_task.h"
#include "base/run_context.h"
#include "base/run_settings.h"
#include "base/text_util.h"
#include "dependents/residuals.h"
#include "driver/job_selection.h"
#include "driver/report_step.h"
#include "input/number_format.h"
#include "model/model_commands.h"
#include "model/model_run.h"
#include "platform/output.h"
#include "progress/progress.h"
#include "report/report_ahead.h"
#include "sensitivity/sensitivity_computation.h"
#include "sensitivity/sensitivity_jobs.h"
#include "sensitivity/sensitivity_matrix.h"
#include "sensitivity/sensitivity_output.h"
#include "statistics/fit_statistics.h"

namespace kalvorin {
namespace {

// Runs one job can need at most: one unperturbed run and one or two per
// perturbed parameter.
int most_runs_of_a_job(const ParameterTable& p) {
  int runs = 1;
  // IPTR holds parameter numbers from 1, hence the subtraction. The clamp keeps a method below 0
  // from lowering the count and one above 2 from raising it: methods 1, 2 and 0 give 1 + 1 + 2 + 0
  // = 4 runs.
  for (int i : p.iptr) runs += std::clamp(p.isenmethod[static_cast<std::size_t>(i - 1)], 0, 2);
  return runs;
}

// The parameter, adjustable and simulated values of every run of a job,
// sized once before the loop.
struct RunTables {
  // One column for each run, numbered from 1, with a row for each parameter.
  RunColumns parvals;            // RUNPARVALS
  std::vector<double> adjvals;   // RUNADJVALS, one run at a time
  RunColumns simvals;            // RUNSIMVALS
  // For run n, entry n - 1 holds the position in IPTR of the parameter that the run perturbs, or 0
  // when it perturbs none.
  std::vector<int> pertpar;      // RUNPERTPAR

  // SIMVALS is given its columns job by job (Cycle::arrange_run_columns).
  RunTables(int columns, int npar, int nadj, int ndep)
      : parvals(npar, columns), adjvals(nadj), simvals(ndep, 0), pertpar(columns, 0) {}
};

// The simulated values of the last forward run and their residuals.
struct ForwardResults {
  std::vector<double> simvals, resids, wtdresids;
  explicit ForwardResults(int ndep) : simvals(ndep), resids(ndep), wtdresids(ndep) {}
};

class Cycle {
 public:
  Cycle(RunContext& ctx, Problem& problem, SensitivityState& sensitivity, const RunMakers& makers,
        DxRegistry& dx)
      : ctx_(ctx),
        problem_(problem),
        sensitivity_(sensitivity),
        makers_(makers),
        dx_(dx),
        par_(problem.parameters),
        deps_(problem.dependents),
        names_(problem.dependents.weights.names),
        sen_(sensitivity_problem(problem)),
        npar_(problem.npar()),
        nadj_(problem.nadj()),
        ndep_(problem.ndep()),
        jobs_(standard_job_list()),
        tables_(most_runs_of_a_job(par_), npar_, nadj_, ndep_),
        forward_(ndep_),
        sensitivities_(unset_matrix(nadj_, ndep_)),
        // The pages of a large matrix take as long to set up as a model
        // run: done beside the first job, which does not use the matrix.
        matrix_setup_([this] { sensitivities_.fill(0.0); }) {}

  void run() {
    const PerturbationInputs perturbation{&par_.iptr, &par_.name, &par_.value, &par_.perturbrat,
                                          &par_.perturbmin};
    for (;;) {
      MAIN_NEXT_JOB(ctx_, jobs_, IOUT, problem_.commands.forward_and_derivatives, state_,
                    perturbation, par_.perturbation);
      if (state_.done) return;
      job_ = job_name(jobs_, state_.ijob);
      const bool sensitivity_job = job_ == "SENSITIVITY" || job_ == "FORWARD&SENS";
      if (sensitivity_job) {
        matrix_setup_.wait();
        const SensitivityJob defined =
            SEN_DEF(ctx_, sensitivity_, job_, IOUT, sen_, state_.sensdone, sensitivities_);
        iperturb_ = defined.iperturb;
        state_.nruns = defined.nruns;
      }
      prepare_run_values();
      arrange_run_columns(sensitivity_job);
      makers_.progress.job_started(job_, state_.nruns);
      make_runs();
      makers_.progress.job_finished();
      if (job_ == "FORWARD" || job_ == "FORWARD&SENS") report_fit();
      if (sensitivity_job) finish_sensitivities();
    }
  }

 private:
  void prepare_run_values() {
    if (job_ == "FORWARD" || job_ == "FORWARD&SENS") {
      // The values as their template fields carry them are the base of every
      // later job, so each divisor is a difference of values the model read.
      BAS_ADA_PARVALUES(ctx_, kNoDecimalPoint, npar_, par_.template_width,
                        kDoublePrecisionWriting, par_.value, par_.name);
    }
    if (job_ == "FORWARD") {
      std::copy(par_.value.begin(), par_.value.end(), tables_.parvals.column(1).begin());
      tables_.pertpar[0] = 0;
      return;
    }
    for (int klptr = 1; klptr <= state_.nruns; ++klptr) {
      PerturbedRun run = SEN_EXE_PERTURB(ctx_, sensitivity_, job_, klptr, IOUT, sen_);
      tables_.pertpar[static_cast<std::size_t>(klptr - 1)] = run.ipert;
      tables_.adjvals = std::move(run.adjvals);
      UTL_INSERT_ADJVALUES(par_.working, nadj_, npar_, par_.iptr, tables_.adjvals, par_.value);
      std::copy(par_.working.begin(), par_.working.end(), tables_.parvals.column(klptr).begin());
    }
  }

  // The run of a parameter with forward differences goes straight into the
  // parameter's row of the sensitivity matrix, where its quotients are then
  // made; the table holds only the other runs of the job.
  void arrange_run_columns(bool sensitivity_job) {
    std::vector<double*> placed(static_cast<std::size_t>(std::max(state_.nruns, 0)), nullptr);
    if (sensitivity_job && iperturb_ == 1) {
      const std::vector<int> runs = SEN_PERTURBED_RUNS(job_, sen_);
      for (int k = 1; k <= nadj_; ++k) {
        const int l = runs[static_cast<std::size_t>(k - 1)];
        const auto i = static_cast<std::size_t>(par_.iptr[static_cast<std::size_t>(k - 1)] - 1);
        if (l >= 1 && l <= state_.nruns && par_.isenmethod[i] == 1) {
          placed[static_cast<std::size_t>(l - 1)] = sensitivities_.row(k).data();
        }
      }
    }
    tables_.simvals.arrange(placed);
  }

  void make_runs() {
    const int nruns = state_.nruns;
    const bool parallel = makers_.parallel != nullptr && nruns > 1;
    const int per_batch = parallel ? nruns : 1;
    for (int first = 1; first <= nruns; first += per_batch) {
      RunBatch batch;
      batch.job = job_;
      batch.nruns = nruns;
      batch.model_derivatives = job_ != "FORWARD" && iperturb_ == 0;
      for (int n = first; n < first + per_batch; ++n) {
        if (ctx_.VERBOSE > 3) {
          write_line(ctx_, IOUT,
                     " Control-loop job = \"" + job_ + "\" and KLPTR = " + edit_I(n, 3));
        }
        batch.runs.push_back(n);
        batch.perturbed.push_back(perturbed_name(n));
      }
      const SelectedCommand selected =
          job_ == "SENSITIVITY"
              ? SEN_EXE_SELECT(ctx_, problem_.commands, IOUT, iperturb_ == 0)
              : BAS_EXE_SELECT(ctx_, problem_.commands, IOUT, job_);
      batch.icommand = selected.number;
      batch.command = selected.command;
      RunMaker& maker = parallel ? *makers_.parallel : *makers_.serial;
      maker.make_runs(batch, tables_.parvals, tables_.simvals);
      // The dispatcher counts the runs of a parallel batch as they come in.
      if (!parallel) makers_.progress.run_finished();
      for (int n : batch.runs) after_run(n);
    }
  }

  // The parameter that run N perturbs, blank for the base values.
  std::string perturbed_name(int n) const {
    const int k = tables_.pertpar[static_cast<std::size_t>(n - 1)];
    if (k < 1) return {};
    const int i = par_.iptr[static_cast<std::size_t>(k - 1)];
    return trim_right(par_.name[static_cast<std::size_t>(i - 1)]);
  }

  void after_run(int n) {
    const std::span<const double> simulated = tables_.simvals.column(n);
    if (job_ != "SENSITIVITY") {
      forward_.simvals.assign(simulated.begin(), simulated.end());
      return;
    }
    const int k = tables_.pertpar[static_cast<std::size_t>(n - 1)];
    if (k < 1 || ctx_.VERBOSE <= 3) return;
    const auto i = static_cast<std::size_t>(par_.iptr[static_cast<std::size_t>(k - 1)] - 1);
    if (par_.isenmethod[i] <= 0) return;
    write_line(
        ctx_, IOUT,
        " For perturbed parameter \"" + trim_right(par_.name[i]) + "\", model output follows:");
    std::vector<double> values(simulated.begin(), simulated.end());
    std::vector<double> resids(ndep_), wtdresids(ndep_);
    DEP_UEV_RESIDUALS(ctx_, deps_.observed, values, deps_.weights.sqrt_weight_matrix, resids,
                      wtdresids);
    DEP_UEV_WRITERESIDUALS(ctx_, IOUT, names_, deps_.observed, values, resids, wtdresids);
  }

  void report_fit() {
    DEP_UEV_RESIDUALS(ctx_, deps_.observed, forward_.simvals,
                      deps_.weights.sqrt_weight_matrix, forward_.resids, forward_.wtdresids);
    FitSums sums;
    MAIN_RESET_FITSUMS(sums);
    STA_UEV_FIT(ctx_, IOUT,
                {names_, deps_.observed, deps_.correlated, deps_.nondetect_value,
                 deps_.weights.sqrt_weight_matrix},
                {forward_.simvals, forward_.resids, forward_.wtdresids}, sums);
  }

  void finish_sensitivities() {
    if (iperturb_ == 1) {
      const PerturbationRuns runs{
          job_, [this](int l) { return std::span<const double>(tables_.simvals.column(l)); },
          forward_.simvals};
      state_.sensdone = SEN_UEV_PERTURBATION(ctx_, sensitivity_, IOUT, runs, sen_, sensitivities_);
    } else {
      state_.sensdone = SEN_UEV_MODELSENS(ctx_, sensitivity_, IOUT, sen_, sensitivities_);
    }
    // The report's numbers and smaller files are made on a thread of their
    // own while the table and the "_su" file are written.
    std::unique_ptr<ReportMaterial> report;
    std::unique_ptr<ReportAhead> ahead;
    if (state_.sensdone && problem_.options.report) {
      report = report_material();
      if (worth_preparing_ahead(report->input)) {
        ahead = std::make_unique<ReportAhead>(ctx_.env(), report->input, problem_.options.outname);
      }
    }
    SEN_UEV_WRITESENTABLE(ctx_, IOUT, "UNSCALED SENSITIVITIES:", 7, sen_, sensitivities_);
    if (state_.sensdone) {
      SEN_UEV_DX_SU_FILE(ctx_, dx_, problem_.options.outname, IOUT, sen_, sensitivities_,
                         deps_.plot_symbol);
      if (report) MAIN_UEV_SENSITIVITY_REPORT(ctx_, report->input, problem_.options, ahead.get());
    }
    ahead.reset();
    SEN_UEV_BSCALNOTE(ctx_, IOUT, sen_);
  }

  // The report's input, with the quotients of central differences it shows.
  struct ReportMaterial {
    SensitivityReportInput input;
    std::vector<std::vector<double>> quotients;
  };

  // The scaled sensitivities beside the "_su" file. For central differences
  // the report compares the forward and backward quotients of the job just
  // made.
  std::unique_ptr<ReportMaterial> report_material() const {
    auto material = std::make_unique<ReportMaterial>();
    SensitivityReportInput& input = material->input;
    std::vector<std::vector<double>>& quotients = material->quotients;
    input.sensitivities = sensitivities_.all();
    input.sqrt_weights = &deps_.weights.sqrt_weight_matrix;
    quotients.reserve(2 * static_cast<std::size_t>(nadj_));
    int column = job_ == "FORWARD&SENS" ? 2 : 1;
    for (int k = 1; k <= nadj_; ++k) {
      const auto i = static_cast<std::size_t>(par_.iptr[static_cast<std::size_t>(k - 1)] - 1);
      ReportParameter p{par_.name[i], par_.group[i], par_.value[i], par_.bscal[i], par_.ln[i],
                        par_.isenmethod[i], {}, {}};
      const int runs = iperturb_ == 1 ? std::clamp(p.isenmethod, 0, 2) : 0;
      if (runs == 2) {
        const double up = tables_.parvals.column(column)[i];
        const double down = tables_.parvals.column(column + 1)[i];
        quotients.push_back(quotient(tables_.simvals.column(column), forward_.simvals,
                                     up - par_.value[i]));
        quotients.push_back(quotient(forward_.simvals, tables_.simvals.column(column + 1),
                                     par_.value[i] - down));
        p.forward_quotients = quotients[quotients.size() - 2];
        p.backward_quotients = quotients.back();
      }
      column += runs;
      input.parameters.push_back(std::move(p));
    }
    input.observations.reserve(static_cast<std::size_t>(ndep_));
    for (int j = 0; j < ndep_; ++j)
      input.observations.push_back(
          {names_[static_cast<std::size_t>(j)], deps_.group[static_cast<std::size_t>(j)],
           deps_.observed[static_cast<std::size_t>(j)], forward_.simvals[static_cast<std::size_t>(j)]});
    return material;
  }

  static SensitivityMatrix unset_matrix(int nadj, int ndep) {
    SensitivityMatrix matrix;
    matrix.resize_unset(nadj, ndep);
    return matrix;
  }

  static std::vector<double> quotient(std::span<const double> a, std::span<const double> b,
                                      double divisor) {
    // The length of a decides the loop, so b must be at least as long.
    std::vector<double> q(a.size());
    for (std::size_t j = 0; j < a.size(); ++j) q[j] = (a[j] - b[j]) / divisor;
    return q;
  }

  RunContext& ctx_;
  Problem& problem_;
  SensitivityState& sensitivity_;
  const RunMakers& makers_;
  DxRegistry& dx_;
  ParameterTable& par_;
  const ProblemDependents& deps_;
  const std::vector<std::string>& names_;
  const SensitivityProblem sen_;
  const int npar_, nadj_, ndep_;
  const JobList jobs_;
  JobState state_;
  std::string job_;
  int iperturb_ = 1;
  RunTables tables_;
  ForwardResults forward_;
  SensitivityMatrix sensitivities_;
  BackgroundTask matrix_setup_;  // after the matrix: ends before it goes
};

}  // namespace

void UTL_INSERT_ADJVALUES(std::vector<double>& out, int nadj, int npar,
                          const std::vector<int>& iptr, const std::vector<double>& adjvals,
                          const std::vector<double>& allvals) {
  // With IPTR = (1, 3), adjustable values (10, 30) and all values (1, 2, 3), the result is (10, 2,
  // 30). OUT must not be the same vector as ALLVALS, since assign may not read from its own
  // elements.
  out.assign(allvals.begin(), allvals.begin() + npar);
  for (int k = 0; k < nadj; ++k) out[static_cast<std::size_t>(iptr[k] - 1)] = adjvals[k];
}

void run_control_loop(RunContext& ctx, Problem& problem, SensitivityState& sensitivity,
                      const RunMakers& makers, DxRegistry& dx) {
  Cycle cycle(ctx, problem, sensitivity, makers, dx);
  cycle.run();
}

}  // namespace kalvorin
