// The global screening (GLOBAL = MORRIS) of whole runs: exact effects of a
// linear model, the spread of an interaction, a log-transformed parameter,
// the stops on ranges that cannot be sampled, the same files serially and on
// runners, and a run killed among the trajectories and resumed.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "e2e_util.h"
#include "runner_processes.h"

namespace kalvorin::testing {
namespace {

namespace fs = std::filesystem;

// A problem of three adjustable parameters a, b, c between bounds, two
// observations and a model script given by its awk formulas of $1, $2, $3.
Problem screening_problem(const std::string& options, const std::string& formulas,
                          const std::string& bounds) {
  Problem p;
  p.options = "BEGIN OPTIONS\n  " + options + "\nEND OPTIONS\n";
  p.commands = "BEGIN MODEL_COMMAND_LINES\n  COMMAND='sh model.sh'\nEND MODEL_COMMAND_LINES\n";
  p.parameters = "BEGIN PARAMETER_DATA\n" + bounds + "END PARAMETER_DATA\n";
  p.observations =
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=y1 OBSVALUE=1 STATISTIC=0.5 STATFLAG=SD\n"
      "  OBSNAME=y2 OBSVALUE=2 STATISTIC=0.25 STATFLAG=SD\n"
      "END OBSERVATION_DATA\n";
  p.template_text = "vtf @\n@a           @ @b           @ @c           @\n";
  p.instruction_text = "vif @\nl1 !y1! !y2!\n";
  p.model_output_text = "";
  p.other_files = {
      {"model.sh", "#!/bin/sh\necho run >> runs.log\nawk '{ printf \"%.10g %.10g\\n\", " +
                       formulas + " }' m.in > m.out\n"}};
  return p;
}

const std::string kLinearBounds =
    "  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes LOWERBOUND=0 UPPERBOUND=3\n"
    "  PARAMNAME=b STARTVALUE=0.5 ADJUSTABLE=yes LOWERBOUND=-1 UPPERBOUND=2\n"
    "  PARAMNAME=c STARTVALUE=12 ADJUSTABLE=yes LOWERBOUND=10 UPPERBOUND=16\n";

using Rows = std::vector<std::vector<std::string>>;

Rows read_csv(const std::string& path) {
  Rows rows;
  for (const std::string& line : read_lines(path)) rows.push_back(csv_fields(line));
  return rows;
}

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

struct Summary {
  double mu, mu_star, sigma;
};

// observation -> parameter -> its effects, from {OUTNAME}.morris_obs.csv.
std::map<std::string, std::map<std::string, Summary>> observation_effects(const std::string& path) {
  std::map<std::string, std::map<std::string, Summary>> effects;
  const Rows rows = read_csv(path);
  EXPECT_EQ(rows.at(0),
            (std::vector<std::string>{"observation", "parameter", "mu", "mu_star", "sigma"}));
  for (std::size_t i = 1; i < rows.size(); ++i)
    effects[rows[i][0]][rows[i][1]] = {number(rows[i][2]), number(rows[i][3]), number(rows[i][4])};
  return effects;
}

std::size_t model_runs() { return read_lines("runs.log").size(); }

// y1 = 2a - 3b + c/2, y2 = 4c - a: every effect is the coefficient times the
// width of the range (3, 3 and 6), whatever the point, so mu* = |c_ij| (u_i - l_i)
// and sigma = 0; b has no effect on y2.
TEST(MorrisRun, LinearModelHasExactEffectsWithoutSpread) {
  TempDir dir;
  const ProgramRun run =
      run_problem(screening_problem("GLOBAL = MORRIS  MORRIS_TRAJECTORIES = 5",
                                    "2*$1 - 3*$2 + 0.5*$3, 4*$3 - $1", kLinearBounds));
  ASSERT_EQ(run.exit_status, 0) << run.output << run.console;
  EXPECT_EQ(model_runs(), 1 + 3 + 5 * 4u);  // forward, three sensitivity runs, 5 trajectories
  const std::map<std::string, std::map<std::string, Summary>> effects =
      observation_effects("run1.morris_obs.csv");
  const struct {
    const char* observation;
    const char* parameter;
    double mu;
  } expected[] = {{"y1", "a", 6.0},  {"y1", "b", -9.0}, {"y1", "c", 3.0},
                  {"y2", "a", -3.0}, {"y2", "b", 0.0},  {"y2", "c", 24.0}};
  for (const auto& e : expected) {
    SCOPED_TRACE(std::string(e.observation) + " " + e.parameter);
    const Summary s = effects.at(e.observation).at(e.parameter);
    EXPECT_NEAR(s.mu, e.mu, 1e-12);
    EXPECT_NEAR(s.mu_star, std::fabs(e.mu), 1e-12);
    EXPECT_NEAR(s.sigma, 0.0, 1e-12);
  }
  EXPECT_EQ(effects.size(), 2u);

  // The objective function's file ranks the three parameters.
  const Rows objective = read_csv("run1.morris.csv");
  ASSERT_EQ(objective.size(), 4u);
  EXPECT_EQ(objective[0],
            (std::vector<std::string>{"parameter", "group", "mu", "mu_star", "sigma", "rank"}));
  std::set<std::string> ranks;
  for (std::size_t i = 1; i < 4; ++i) ranks.insert(objective[i][5]);
  EXPECT_EQ(ranks, (std::set<std::string>{"1", "2", "3"}));
  // c moves y2 most, whose weight is the largest: it ranks first.
  EXPECT_EQ(objective[3][0], "c");
  EXPECT_EQ(objective[3][5], "1");

  // The design: 5 trajectories of 4 points, each on the four levels of its range.
  const Rows design = read_csv("run1.morris_design.csv");
  ASSERT_EQ(design.size(), 21u);
  EXPECT_EQ(design[0], (std::vector<std::string>{"trajectory", "step", "a", "b", "c"}));
  for (std::size_t i = 1; i < design.size(); ++i) {
    EXPECT_EQ(design[i][0], std::to_string((i - 1) / 4 + 1));
    EXPECT_EQ(design[i][1], std::to_string((i - 1) % 4));
    EXPECT_TRUE((std::set<double>{0, 1, 2, 3}).count(number(design[i][2]))) << design[i][2];
    EXPECT_TRUE((std::set<double>{-1, 0, 1, 2}).count(number(design[i][3]))) << design[i][3];
    EXPECT_TRUE((std::set<double>{10, 12, 14, 16}).count(number(design[i][4]))) << design[i][4];
  }
  EXPECT_NE(run.errors.find("kalvorin: note: global screening by elementary effects (GLOBAL = "
                            "MORRIS): 5 trajectories of 4 model runs, 4 levels, SEED = 1\n"),
            std::string::npos)
      << run.errors;
  const std::string page = read_file("run1.report.html");
  EXPECT_NE(page.find("<g id=\"morris-points\">"), std::string::npos);
  EXPECT_TRUE(ends_with(page, "</table>\n</body>\n</html>\n"));
}

// The objective function's effects, recomputed from the design file with
// the inverse of a 2 x 2 covariance matrix by hand: the screening weighs the
// residuals with the correlated weights, not with the variances alone.
TEST(MorrisRun, ObjectiveFunctionCarriesTheCorrelatedWeights) {
  TempDir dir;
  Problem problem = screening_problem("GLOBAL = MORRIS  MORRIS_TRAJECTORIES = 6  SEED = 5",
                                      "2*$1 - 3*$2 + 0.5*$3, 4*$3 - $1", kLinearBounds);
  const double c11 = 0.5, c12 = 0.2, c22 = 0.4;
  problem.observations =
      "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=both COVMATRIX=c2\nEND OBSERVATION_GROUPS\n"
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=y1 OBSVALUE=1 GROUPNAME=both\n"
      "  OBSNAME=y2 OBSVALUE=2 GROUPNAME=both\n"
      "END OBSERVATION_DATA\n"
      "BEGIN MATRIX_FILES\n  MATRIXFILE=c2.cov\nEND MATRIX_FILES\n";
  problem.other_files.push_back({"c2.cov", "COMPLETEMATRIX c2\n2 2\n0.5 0.2\n0.2 0.4\n"});
  const ProgramRun run = run_problem(problem);
  ASSERT_EQ(run.exit_status, 0) << run.output << run.console;

  const double det = c11 * c22 - c12 * c12;
  const double w11 = c22 / det, w12 = -c12 / det, w22 = c11 / det;
  auto phi = [&](double a, double b, double c) {
    const double r1 = 1.0 - (2 * a - 3 * b + 0.5 * c), r2 = 2.0 - (4 * c - a);
    return w11 * r1 * r1 + 2 * w12 * r1 * r2 + w22 * r2 * r2;
  };
  const double width[] = {3.0, 3.0, 6.0};
  std::vector<std::vector<double>> effects(3);
  const Rows design = read_csv("run1.morris_design.csv");
  ASSERT_EQ(design.size(), 1 + 6 * 4u);
  for (std::size_t row = 1; row < design.size(); ++row) {
    if (design[row][1] == "0") continue;
    double before[3], after[3];
    for (int k = 0; k < 3; ++k) {
      before[k] = number(design[row - 1][static_cast<std::size_t>(k) + 2]);
      after[k] = number(design[row][static_cast<std::size_t>(k) + 2]);
    }
    for (int k = 0; k < 3; ++k) {
      if (before[k] == after[k]) continue;
      effects[static_cast<std::size_t>(k)].push_back(
          (phi(after[0], after[1], after[2]) - phi(before[0], before[1], before[2])) /
          ((after[k] - before[k]) / width[k]));
    }
  }
  const Rows objective = read_csv("run1.morris.csv");
  ASSERT_EQ(objective.size(), 4u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(objective[k + 1][0]);
    const std::vector<double>& e = effects[k];
    ASSERT_EQ(e.size(), 6u);
    double mean = 0, mean_abs = 0, squares = 0;
    for (double x : e) mean += x / 6, mean_abs += std::fabs(x) / 6;
    for (double x : e) squares += (x - mean) * (x - mean);
    const double sigma = std::sqrt(squares / 5);
    const double scale = 1e-9 * (mean_abs + 1.0);
    EXPECT_NEAR(number(objective[k + 1][2]), mean, scale);
    EXPECT_NEAR(number(objective[k + 1][3]), mean_abs, scale);
    EXPECT_NEAR(number(objective[k + 1][4]), sigma, scale);
  }
}

// y1 = a b + c: the effect of a depends on b and that of b on a, so both
// spread; c's does not. y2 = c involves neither a nor b. Without the report
// the screening's files are written all the same.
TEST(MorrisRun, InteractionSpreadsTheEffectsOfTheInteractingPairOnly) {
  TempDir dir;
  const ProgramRun run = run_problem(screening_problem(
      "GLOBAL = MORRIS  MORRIS_TRAJECTORIES = 8  SEED = 3  REPORT = no", "$1*$2 + $3, $3",
      "  PARAMNAME=a STARTVALUE=1.5 ADJUSTABLE=yes LOWERBOUND=1 UPPERBOUND=4\n"
      "  PARAMNAME=b STARTVALUE=2.5 ADJUSTABLE=yes LOWERBOUND=1 UPPERBOUND=4\n"
      "  PARAMNAME=c STARTVALUE=0.5 ADJUSTABLE=yes LOWERBOUND=0 UPPERBOUND=3\n"));
  ASSERT_EQ(run.exit_status, 0) << run.output << run.console;
  const auto effects = observation_effects("run1.morris_obs.csv");
  EXPECT_GT(effects.at("y1").at("a").sigma, 0.5);
  EXPECT_GT(effects.at("y1").at("b").sigma, 0.5);
  EXPECT_NEAR(effects.at("y1").at("c").sigma, 0.0, 1e-12);
  EXPECT_NEAR(effects.at("y1").at("c").mu_star, 3.0, 1e-12);
  for (const char* p : {"a", "b", "c"}) EXPECT_NEAR(effects.at("y2").at(p).sigma, 0.0, 1e-12);
  // The effect of a is b times the range of a (3): its mean lies between
  // the smallest and the largest b, 1 and 4.
  EXPECT_GT(effects.at("y1").at("a").mu, 3.0);
  EXPECT_LT(effects.at("y1").at("a").mu, 12.0);
  // REPORT = NO leaves out the page, and the screening does not look for it.
  EXPECT_FALSE(fs::exists("run1.report.html"));
  EXPECT_EQ(run.errors.find("kalvorin: warning:"), std::string::npos) << run.errors;
}

// k (LN = 1) is sampled evenly in the logarithm of 0.01 .. 100: its four
// levels are 10^-2, 10^-2/3, 10^2/3 and 10^2, and y1 = ln k has the same
// effect everywhere in that scale, ln(100 / 0.01).
TEST(MorrisRun, LogTransformedParameterIsSampledInTheLogarithmOfItsRange) {
  TempDir dir;
  const ProgramRun run = run_problem(screening_problem(
      "GLOBAL = MORRIS  MORRIS_TRAJECTORIES = 4", "log($1), $2 + $3",
      "  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes LOWERBOUND=0.01 UPPERBOUND=100 LN=1\n"
      "  PARAMNAME=b STARTVALUE=1 ADJUSTABLE=yes LOWERBOUND=0 UPPERBOUND=1\n"
      "  PARAMNAME=c STARTVALUE=1 ADJUSTABLE=yes LOWERBOUND=0 UPPERBOUND=1\n"));
  ASSERT_EQ(run.exit_status, 0) << run.output << run.console;
  const auto effects = observation_effects("run1.morris_obs.csv");
  const double log_range = std::log(100.0 / 0.01);
  EXPECT_NEAR(effects.at("y1").at("a").mu_star, log_range, 1e-8);
  EXPECT_NEAR(effects.at("y1").at("a").sigma, 0.0, 1e-8);
  const Rows design = read_csv("run1.morris_design.csv");
  ASSERT_EQ(design.size(), 17u);
  std::set<long> levels;
  for (std::size_t i = 1; i < design.size(); ++i) {
    const double exponent = std::log10(number(design[i][2])) * 3.0;  // in thirds of a decade
    EXPECT_NEAR(exponent, std::round(exponent), 1e-7) << design[i][2];
    levels.insert(std::lround(exponent));
  }
  for (long level : levels) EXPECT_TRUE(level == -6 || level == -2 || level == 2 || level == 6);
}

// A range that cannot be sampled stops the run before any model run, naming
// the parameter in KALVORIN.out and on standard error; without GLOBAL the
// same bounds are no concern.
TEST(MorrisRun, RangesThatCannotBeSampledStopBeforeAnyModelRun) {
  const struct {
    const char* options;
    const char* b_bounds;
    const char* error;  // nullptr: the run goes on
  } cases[] = {
      {"GLOBAL = MORRIS", "",
       "Parameter \"b\" has no LOWERBOUND and no UPPERBOUND in PARAMETER_DATA"},
      {"GLOBAL = MORRIS", "UPPERBOUND=2", "Parameter \"b\" has no LOWERBOUND in PARAMETER_DATA"},
      {"GLOBAL = MORRIS", "LOWERBOUND=2 UPPERBOUND=2",
       "Parameter \"b\": LOWERBOUND 2.0 is not below UPPERBOUND 2.0"},
      {"GLOBAL = MORRIS", "LOWERBOUND=0 UPPERBOUND=2 LN=1",
       "Parameter \"b\" is log-transformed (LN = 1) but its LOWERBOUND 0.0 is not above 0"},
      {"GLOBAL = NONE", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " " + c.b_bounds);
    TempDir dir;
    const ProgramRun run = run_problem(
        screening_problem(c.options, "$1, $2",
                          "  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes LOWERBOUND=0 UPPERBOUND=3\n"
                          "  PARAMNAME=b STARTVALUE=1 ADJUSTABLE=yes " +
                              std::string(c.b_bounds) + "\n" + "  PARAMNAME=c STARTVALUE=1\n"));
    if (c.error == nullptr) {
      EXPECT_EQ(run.exit_status, 0) << run.output;
      EXPECT_FALSE(fs::exists("run1.morris.csv"));
      EXPECT_FALSE(fs::exists("run1.morris_design.csv"));
      continue;
    }
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_FALSE(fs::exists("runs.log"));
    EXPECT_FALSE(reached_control_loop(run));
    EXPECT_TRUE(ends_with(
        run.output,
        std::string("\n ERROR: ") + c.error +
            (std::strstr(c.error, "no ") ? ": GLOBAL = MORRIS "
                                           "samples every adjustable parameter between its two "
                                           "bounds\n"
                                         : "\n") +
            "      1 Error(s) encountered -- STOP EXECUTION (GLOBAL = "
            "MORRIS)\n"))
        << run.output;
    EXPECT_NE(run.errors.find(std::string("kalvorin: error: ") + c.error), std::string::npos)
        << run.errors;
  }
}

// A template field too narrow to carry two levels of a range apart stops
// the screening before its first run, naming the parameter; the jobs before
// it have written their results.
TEST(MorrisRun, TemplateFieldTooNarrowForTheLevelsStopsBeforeTheScreeningRuns) {
  TempDir dir;
  Problem problem =
      screening_problem("GLOBAL = MORRIS", "$1, $2 + $3",
                        "  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes LOWERBOUND=1 UPPERBOUND=1.0003\n"
                        "  PARAMNAME=b STARTVALUE=1 ADJUSTABLE=yes LOWERBOUND=0 UPPERBOUND=1\n"
                        "  PARAMNAME=c STARTVALUE=1 ADJUSTABLE=yes LOWERBOUND=0 UPPERBOUND=1\n");
  problem.template_text = "vtf @\n@a  @ @b           @ @c           @\n";  // a: 5 columns
  const ProgramRun run = run_problem(problem);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(model_runs(), 1 + 3u);  // the forward and the sensitivity runs only
  EXPECT_TRUE(fs::exists("run1._su"));
  EXPECT_FALSE(fs::exists("run1.morris.csv"));
  const char* message =
      "The template field of parameter \"a\" (width 5) is too narrow to tell its levels apart";
  EXPECT_NE(run.output.find(std::string("\n ERROR: ") + message), std::string::npos) << run.output;
  EXPECT_NE(run.errors.find(std::string("kalvorin: error: ") + message), std::string::npos)
      << run.errors;
}

class MorrisRunnersTest : public ::testing::Test {
 protected:
  void TearDown() override { processes_.end_all(); }
  TempDir dir_;
  RunnerProcesses processes_;
};

// The same SEED gives the same design and the same files byte for byte,
// serially and on two runners; another SEED another design.
TEST_F(MorrisRunnersTest, SameSeedSameFilesSeriallyAndOnRunners) {
  const Problem serial = screening_problem("GLOBAL = MORRIS  MORRIS_TRAJECTORIES = 6  SEED = 11",
                                           "$1*$2 + exp($3 / 10), $3 - $1", kLinearBounds);
  ASSERT_EQ(run_problem(serial).exit_status, 0);
  const std::vector<std::string> names = {"run1.morris.csv", "run1.morris_obs.csv",
                                          "run1.morris_design.csv"};
  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back(read_file(name));
  for (const std::string& name : names) fs::remove(name);

  Problem parallel = serial;
  for (const char* name : {"r1", "r2"}) {
    fs::create_directory(name);
    fs::permissions(name, fs::perms::owner_all);
    for (const char* file : {"m.tpl", "m.ins", "model.sh"})
      fs::copy_file(file, std::string(name) + "/" + file);
    ASSERT_GT(processes_.start(name, std::string(name) + ".log"), 0);
  }
  parallel.model_output_files +=
      "BEGIN PARALLEL_CONTROL\n  PARALLEL=yes OPERATINGSYSTEM=unix\nEND PARALLEL_CONTROL\n"
      "BEGIN PARALLEL_RUNNERS TABLE\n  NROW=2 NCOL=3 COLUMNLABELS\n  RUNNERNAME RUNNERDIR RUNTIME\n"
      "  r1 r1/ 1.0\n  r2 r2/ 1.0\nEND PARALLEL_RUNNERS\n";
  const ProgramRun run = run_problem(parallel);
  ASSERT_EQ(run.exit_status, 0) << run.output << run.console;
  // Every trajectory's four runs went to the runners together.
  EXPECT_NE(run.console.find("     4 of     4 model runs completed.\n"), std::string::npos)
      << run.console;
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(read_file(names[i]), expected[i]) << names[i];
  processes_.end_all();

  Problem other = serial;
  other.options =
      "BEGIN OPTIONS\n  GLOBAL = MORRIS  MORRIS_TRAJECTORIES = 6  SEED = 12\nEND OPTIONS\n";
  ASSERT_EQ(run_problem(other).exit_status, 0);
  EXPECT_NE(read_file("run1.morris_design.csv"), expected[2]);
}

// Killed by its model in the middle of the trajectories, a run resumed from
// its journal makes only the runs that were missing and writes the files of
// a run that was never interrupted.
TEST(MorrisRun, ResumedAfterAKillAmongTheTrajectoriesRemakesOnlyTheMissingRuns) {
  TempDir dir;
  Problem problem = screening_problem(
      "RESUME = yes  GLOBAL = MORRIS  MORRIS_TRAJECTORIES = 6  "
      "MORRIS_LEVELS = 10",
      "$1*$2 + exp($3 / 10), $3 - $1", kLinearBounds);
  const ProgramRun whole = run_problem(problem);
  ASSERT_EQ(whole.exit_status, 0) << whole.output;
  const std::vector<std::string> names = {"run1.morris.csv", "run1.morris_obs.csv",
                                          "run1.morris_design.csv", "run1._su"};
  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back(read_file(name));
  // No two points of the design are equal, so each run of it is found in
  // the journal by its own values only.
  const Rows design = read_csv("run1.morris_design.csv");
  std::set<std::vector<std::string>> points;
  for (std::size_t i = 1; i < design.size(); ++i)
    points.insert(std::vector<std::string>(design[i].begin() + 2, design[i].end()));
  ASSERT_EQ(points.size(), 24u);

  // The model kills the program during its 15th run: the forward run, three
  // sensitivity runs, then the third run of the third trajectory.
  write_file("runs.log", "");
  write_file("model.sh", problem.other_files[0].second +
                             "[ $(wc -l < runs.log) -eq 15 ] && kill -9 $(cat kalvorin.pid)\n"
                             "exit 0\n");
  const ProcessResult killed =
      run_process("exec sh -c 'echo $$ > kalvorin.pid; exec \"$0\" main.in' '" +
                  std::string(KALVORIN_EXE) + "'");
  EXPECT_NE(killed.exit_status, 0) << killed.output;
  EXPECT_EQ(model_runs(), 15u);
  ASSERT_TRUE(fs::exists("run1.journal")) << read_file("KALVORIN.out");

  write_file("runs.log", "");
  write_file("model.sh", problem.other_files[0].second);
  const ProgramRun resumed = run_kalvorin("main.in");
  ASSERT_EQ(resumed.exit_status, 0) << resumed.output << resumed.console;
  EXPECT_EQ(model_runs(), 1 + 3 + 24 - 14u);
  EXPECT_NE(resumed.output.find("\n 10 of the 24 model run(s) of this job were taken from the run "
                                "journal \"run1.journal\"\n"),
            std::string::npos)
      << resumed.output;
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(read_file(names[i]), expected[i]) << names[i];
}

}  // namespace
}  // namespace kalvorin::testing
