// The bundled groundwater example and its variant with model-calculated
// derivatives: the program reads every one of their input files, and one
// model run made the way the control loop makes it gives the values of the
// analytic solution through the example's instruction files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/run_settings.h"
#include "base/stop.h"
#include "driver/initialisation.h"
#include "e2e_util.h"
#include "jacobian_reader.h"
#include "model/model_commands.h"
#include "model/model_run.h"

namespace kalvorin::testing {
namespace {

namespace fs = std::filesystem;

struct Variant {
  const char* directory;  // under examples/
  const char* input;      // its main input file
  const char* job;        // the job of its first model run
};

const Variant kVariants[] = {
    {"groundwater", "groundwater.in", "FORWARD"},
    {"groundwater-derivatives", "groundwater-derivatives.in", "FORWARD&SENS"},
};

// Lays out the examples in the current directory as they lie in a checkout,
// with the model where the command lines look for it (the build tree of
// the default preset), and moves into the directory of VARIANT.
void enter_example(const Variant& variant) {
  const fs::path here = fs::current_path();
  fs::create_directories(here / "examples");
  for (const char* directory : {"groundwater", "groundwater-derivatives"})
    fs::copy(fs::path(KALVORIN_SOURCE_DIR) / "examples" / directory, here / "examples" / directory,
             fs::copy_options::recursive);
  fs::create_directories(here / "build/default/examples");
  fs::create_symlink(KALVORIN_GWMODEL_EXE, here / "build/default/examples/gwmodel");
  fs::current_path(here / "examples" / variant.directory);
}

TEST(BundledExample, EveryInputFileIsReadWithoutError) {
  for (const Variant& variant : kVariants) {
    TempDir dir;
    enter_example(variant);
    const ProgramRun run = run_kalvorin(variant.input);
    EXPECT_EQ(run.exit_status, 0) << variant.input << "\n" << run.console << run.output;
    EXPECT_NE(run.console.find(" Normal termination of KALVORIN\n"), std::string::npos)
        << run.console;
    // The heads take their weights from the matrix file, the flows from a
    // coefficient of variation of 0.1: 1 / (0.1 * 650)^2 = 2.36686E-04.
    std::size_t matrix_rows = 0;
    for (std::size_t at = 0; (at = run.output.find("matrix\n", at)) != std::string::npos; ++at)
      ++matrix_rows;
    EXPECT_EQ(matrix_rows, 6u) << run.output;
    EXPECT_NE(run.output.find(" q_left                FLOWS           650.00       0.23669E-03\n"),
              std::string::npos)
        << run.output;
    const bool derivatives = std::string(variant.job) == "FORWARD&SENS";
    EXPECT_EQ(run.output.find(" Derivatives interface file is: gwmodel.di\n") != std::string::npos,
              derivatives)
        << run.output;
  }
}

// The start values give every zone the same conductivity, K = 10 m/d, so
// with T = K b = 100 m2/d, h0 = 100 m, hL = 99 m, R = 0.0008 m/d, L = 1000 m
// and a width W = 2000 m the heads are
//   h(x) = h0 + (hL - h0) x / L + R x (L - x) / (2 T),
// the flows to the rivers W (R L / 2 -+ T (h0 - hL) / L) = 600 and 1000 m3/d,
// and, summed over the four zones, d h / d K = -R x (L - x) / (2 K^2 b), while
// d h / d R = x (L - x) / (2 T); the flows change by -+W b (h0 - hL) / L
// = -+20 with K and by W L / 2 = 1e6 with R.
struct Expected {
  double value, sum_over_zones, by_recharge;
};
Expected head_at(double x) {
  return {100 - x / 1000 + 0.0008 * x * (1000 - x) / 200, -0.0008 * x * (1000 - x) / 2000,
          x * (1000 - x) / 200};
}
const Expected kExpected[] = {head_at(80),  head_at(230), head_at(370),    head_at(520),
                              head_at(660), head_at(910), {600, -20, 1e6}, {1000, 20, 1e6}};

TEST(BundledExample, ModelRunGivesTheAnalyticValuesThroughTheInstructionFiles) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.input);
    TempDir dir;
    TestContext t;
    enter_example(variant);
    std::ifstream main_input(variant.input);
    std::stringstream text;
    text << main_input.rdbuf();
    open_main_input(t.ctx, text.str());
    CapturedOutput out(t.ctx.units);
    kalvorin::RunState run;
    kalvorin::Problem problem = run_initialisation(t.ctx, run);

    ModelRunRequest request;
    request.values = problem.parameters.value;
    request.command = BAS_EXE_SELECT(t.ctx, problem.commands, IOUT, variant.job).command;
    request.run = 0;
    const ModelRunResult result = make_model_run(t.ctx, problem.model_interface,
                                                 model_run_setup(t.ctx, problem, 0), request);
    ASSERT_EQ(result.stage, ModelRunStage::kDone) << t.ctx.ERROR_TEXT << " [" << result.instruction << "]";
    const std::vector<std::string>& names = problem.dependents.weights.names;
    ASSERT_EQ(names.size(), std::size(kExpected));
    const std::vector<double>& simulated = result.simulated;
    for (std::size_t j = 0; j < names.size(); ++j)
      EXPECT_NEAR(simulated[j], kExpected[j].value, 1e-9 * kExpected[j].value) << names[j];

    if (std::string(variant.job) == "FORWARD&SENS") {
      // The layout gwmodel.di declares: one line to skip, then a row of five
      // derivatives (k1 to k4, rech) for each result, in the order above.
      std::ifstream derivatives("derivs.dat");
      ASSERT_TRUE(derivatives) << "no derivs.dat";
      std::string line;
      std::getline(derivatives, line);
      for (const Expected& expected : kExpected) {
        ASSERT_TRUE(std::getline(derivatives, line));
        std::istringstream row(line);
        double d[5];
        ASSERT_TRUE(row >> d[0] >> d[1] >> d[2] >> d[3] >> d[4]) << line;
        const double sum = d[0] + d[1] + d[2] + d[3];
        EXPECT_NEAR(sum, expected.sum_over_zones, 1e-9 * std::fabs(expected.sum_over_zones))
            << line;
        EXPECT_NEAR(d[4], expected.by_recharge, 1e-9 * expected.by_recharge) << line;
      }
      EXPECT_FALSE(std::getline(derivatives, line)) << "more rows than results: " << line;
    }
    run_clean_up(t.ctx, run);
  }
}

// The two variants compute the same sensitivities in two ways: by forward
// (k1, k3, k4, rech) and central (k2) differences of model runs, and from the
// derivatives the model writes. Forward differences of 1% agree with the
// exact ones to about 1% (the heads are smooth in K), central ones to a few
// parts in 1e4; hright is perturbed in both.
TEST(BundledExample, DifferencesAgreeWithTheModelsOwnDerivatives) {
  std::vector<std::pair<std::string, std::vector<double>>> su[2];
  for (int v = 0; v < 2; ++v) {
    TempDir dir;
    enter_example(kVariants[v]);
    const ProgramRun run = run_kalvorin(kVariants[v].input);
    ASSERT_EQ(run.exit_status, 0) << run.output;
    su[v] = read_su(std::string(kVariants[v].directory) + "._su");
  }
  ASSERT_EQ(su[0].size(), std::size(kExpected));
  ASSERT_EQ(su[1].size(), su[0].size());
  // Central: the error of a 1% central quotient of 1 / K is (0.01)^2 of the value.
  const double tolerance[] = {0.02, 3e-4, 0.02, 0.02, 1e-6, 1e-12};  // k1 k2 k3 k4 rech hright
  for (std::size_t j = 0; j < su[0].size(); ++j) {
    SCOPED_TRACE(su[0][j].first);
    EXPECT_EQ(su[0][j].first, su[1][j].first);
    ASSERT_EQ(su[0][j].second.size(), 6u);
    ASSERT_EQ(su[1][j].second.size(), 6u);
    double by_zones[2] = {0, 0};
    for (std::size_t k = 0; k < 6; ++k) {
      const double differences = su[0][j].second[k], exact = su[1][j].second[k];
      EXPECT_NEAR(differences, exact, tolerance[k] * std::fabs(exact) + 1e-12) << "parameter " << k;
      if (k < 4) {
        by_zones[0] += differences;
        by_zones[1] += exact;
      }
    }
    // Summed over the zones, the model's derivatives are those of the
    // analytic solution at the start values.
    EXPECT_NEAR(by_zones[1], kExpected[j].sum_over_zones,
                1e-9 * std::fabs(kExpected[j].sum_over_zones));
    EXPECT_NEAR(su[1][j].second[4], kExpected[j].by_recharge, 1e-9 * kExpected[j].by_recharge);
  }
}

// Fields of one line of a report CSV file (the example's names need no quotes).
std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream s(line);
  for (std::string f; std::getline(s, f, ',');) out.push_back(f);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

// The report's files of the example: the binary Jacobian holds the values
// of the "_su" file, the leverages add up to the six parameters, and the
// stage of the right river, a height above a datum, is scaled by its BSCAL,
// so that no parameter falls below 1% of the largest composite sensitivity.
TEST(BundledExample, ReportFilesHoldTheSensitivitiesAndTheInfluence) {
  TempDir dir;
  enter_example(kVariants[0]);
  const ProgramRun run = run_kalvorin(kVariants[0].input);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  const auto su = read_su("groundwater._su");
  const JacobianFile j = read_jacobian("groundwater.jcb");
  ASSERT_EQ(-j.rows, static_cast<int>(su.size()));
  ASSERT_EQ(-j.columns, 6);
  EXPECT_EQ(j.bytes_left, 0u);
  for (std::size_t r = 0; r < su.size(); ++r) {
    EXPECT_EQ(j.row_names[r].substr(0, su[r].first.size()), su[r].first);
    for (std::size_t c = 0; c < 6; ++c) {
      const auto it = j.elements.find({static_cast<int>(r) + 1, static_cast<int>(c) + 1});
      const double value = it == j.elements.end() ? 0.0 : it->second;
      // The "_su" file carries 16 significant digits.
      EXPECT_NEAR(value, su[r].second[c], 1e-15 * std::fabs(su[r].second[c]))
          << su[r].first << " parameter " << c;
    }
  }

  const std::vector<std::string> residuals = read_lines("groundwater.residuals.csv");
  ASSERT_EQ(residuals.size(), su.size() + 1);
  double leverage_sum = 0.0;
  for (std::size_t r = 1; r < residuals.size(); ++r) {
    const std::vector<std::string> f = csv_fields(residuals[r]);
    ASSERT_EQ(f.size(), 8u) << residuals[r];
    EXPECT_NEAR(std::stod(f[4]), std::stod(f[2]) - std::stod(f[3]), 1e-9) << residuals[r];
    leverage_sum += std::stod(f[6]);
  }
  EXPECT_NEAR(leverage_sum, 6.0, 1e-9);

  const std::vector<std::string> css = read_lines("groundwater.css.csv");
  ASSERT_EQ(css.size(), 7u);
  for (std::size_t r = 1; r < css.size(); ++r) {
    const std::vector<std::string> f = csv_fields(css[r]);
    EXPECT_GT(std::stod(f[5]), 0.01) << css[r];
  }
  EXPECT_TRUE(css[6].starts_with("hright,stages,0.0,0.5,")) << css[6];

  const ProcessResult json = run_process(
      "python3 -c 'import json; d = json.load(open(\"groundwater.summary.json\")); "
      "print(len(d[\"groups\"]), len(d[\"parameters\"]), d[\"rank\"])'");
  EXPECT_EQ(json.output, "2 6 6\n");
  EXPECT_EQ(read_lines("groundwater.groups.csv").size(), 3u);
  EXPECT_EQ(read_lines("groundwater.sensitivities.csv").size(), su.size() + 1);
}

}  // namespace
}  // namespace kalvorin::testing
