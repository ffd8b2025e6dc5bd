// Whole runs that check what the control loop reports beside the
// sensitivities: the fit statistics with weights from a variance-covariance
// matrix, the residual tables of the perturbed runs at VERBOSE 4 and the
// BSCAL note. The model is linear, y = p + q x for x = 1, 2, 3 at p = 2,
// q = 4; the expected rows were written by gfortran with the layouts'
// formats from values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "control_loop_fixture.h"

namespace kalvorin::testing {
namespace {

// o1 and o2 share the covariance C = [[0.15625, 0.09375], [0.09375,
// 0.15625]]: eigenvectors (1, 1) and (1, -1) over sqrt 2 with eigenvalues
// 1/4 and 1/16, so C^(-1/2) = E diag(2, 4) E^T = [[3, -1], [-1, 3]]. o3 has
// a standard deviation of 0.5 (square root of the weight 2).
Problem correlated_problem(const std::string& options) {
  Problem p = model_problem({"p + q", "p + 2*q", "p + 3*q"}, kLinearParameters);
  p.options = options;
  p.observations =
      "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=heads COVMATRIX=cov\n  GROUPNAME=flows PLOTSYMBOL=2\n"
      "END OBSERVATION_GROUPS\n"
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=o1 OBSVALUE=6.5 GROUPNAME=heads\n"
      "  OBSNAME=o2 OBSVALUE=10.25 GROUPNAME=heads\n"
      "  OBSNAME=o3 OBSVALUE=14.5 STATISTIC=0.5 STATFLAG=SD GROUPNAME=flows\n"
      "END OBSERVATION_DATA\n"
      "BEGIN MATRIX_FILES\n  MATRIXFILE=heads.cov\nEND MATRIX_FILES\n";
  p.other_files.push_back(
      {"heads.cov", "COMPLETEMATRIX cov\n2 2\n0.15625 0.09375\n0.09375 0.15625\n"});
  return p;
}

// Residuals (0.5, 0.25, 0.5) give the weighted residuals 3(0.5) - 0.25 =
// 1.25, -0.5 + 3(0.25) = 0.25 and 2(0.5) = 1; their squares sum to 2.625.
const std::string kCorrelatedFit =
    kFitHead +
    " o1                      6.50000       6.00000      0.5000       matrix      1.250    \n"
    " o2                      10.2500       10.0000      0.2500       matrix     0.2500    \n"
    " o3                      14.5000       14.0000      0.5000        2.00       1.000    \n"
    "\n STATISTICS FOR THESE RESIDUALS:\n"
    " MAXIMUM WEIGHTED RESIDUAL:  0.125E+01  Observation: o1                  \n"
    " MINIMUM WEIGHTED RESIDUAL:  0.250E+00  Observation: o2                  \n"
    " AVERAGE WEIGHTED RESIDUAL:  0.833E+00\n" +
    kRunsStatisticNote +
    "\n SUM OF SQUARED WEIGHTED RESIDUALS           :    2.6250    \n"
    "\n SUM OF SQUARED WEIGHTED RESIDUALS WITH PRIOR:    2.6250    \n";

TEST(RunReports, FitStatisticsWithCorrelatedWeights) {
  TempDir dir;
  ProgramRun run = run_problem(correlated_problem(""));
  ASSERT_EQ(run.exit_status, 0) << run.console << run.output;
  EXPECT_NE(from_first_job(run.output)
                .find(job_line("FORWARD") + kCorrelatedFit + job_line("SENSITIVITY")),
            std::string::npos)
      << run.output;
  // The sensitivities are unscaled: the weights do not enter them.
  EXPECT_EQ(
      read_file("run1._su"),
      kSuHeader +
          " o1                        1          1.000000000000000         1.000000000000000    \n"
          " o2                        1          1.000000000000000         2.000000000000000    \n"
          " o3                        2          1.000000000000000         3.000000000000000    "
          "\n");
}

// Columns 2, 26, 39 and 68 on the first line; 5, 27, 41, 54 and 68 on the second.
const std::string kResidualHead =
    "\n\n OBSERVED AND MODEL-CALCULATED VALUES, WITH RESIDUALS AND WEIGHTED RESIDUALS:\n\n"
    " OBSERVATION" +
    std::string(13, ' ') + "OBSERVED" + std::string(5, ' ') + "MODEL-CALC." + std::string(18, ' ') +
    "WEIGHTED\n" + "    NAME" + std::string(18, ' ') + "VALUE" + std::string(9, ' ') + "VALUE" +
    std::string(8, ' ') + "RESIDUAL" + std::string(6, ' ') +
    "RESIDUAL\n"
    " --------------------  ------------  ------------  ------------  ------------\n";

// Each perturbed run gets its residual table, weighted with the full
// square-root weight matrix: at p = 2.5 the residuals (0, -0.25, 0) weigh
// (0.25, -0.75, 0); at q = 4.5, (0, -0.75, -1) weigh (0.75, -2.25, -2).
TEST(RunReports, ResidualTablesOfThePerturbedRunsAtVerboseFour) {
  TempDir dir;
  ProgramRun run = run_problem(correlated_problem("BEGIN OPTIONS\n  VERBOSE=4\nEND OPTIONS\n"));
  ASSERT_EQ(run.exit_status, 0) << run.console << run.output;
  const std::string loop = from_first_job(run.output);
  const std::string p_table =
      " For perturbed parameter \"p\", model output follows:\n" + kResidualHead +
      " o1                      6.5000        6.5000        0.0000       0.25000    \n"
      " o2                      10.250        10.500      -0.25000      -0.75000    \n"
      " o3                      14.500        14.500        0.0000        0.0000    \n"
      "\n SUM OF SQUARED, WEIGHTED RESIDUALS =  0.62500    \n";
  const std::string q_table =
      " For perturbed parameter \"q\", model output follows:\n" + kResidualHead +
      " o1                      6.5000        6.5000        0.0000       0.75000    \n"
      " o2                      10.250        11.000      -0.75000       -2.2500    \n"
      " o3                      14.500        15.500       -1.0000       -2.0000    \n"
      "\n SUM OF SQUARED, WEIGHTED RESIDUALS =   9.6250    \n";
  const std::size_t p_at = loop.find(p_table);
  EXPECT_NE(p_at, std::string::npos) << loop;
  EXPECT_NE(loop.find(q_table, p_at), std::string::npos) << loop;
  // The forward run has its fit report and no residual table of its own.
  EXPECT_EQ(loop.find(" For perturbed parameter"), p_at) << loop;
  EXPECT_NE(loop.find(kCorrelatedFit), std::string::npos) << loop;
  EXPECT_NE(loop.find(" Control-loop job = \"SENSITIVITY\" and KLPTR =   2\n"), std::string::npos)
      << loop;
}

// The note lists the adjustable parameters whose BSCAL exceeds the magnitude
// of their value, unless they are log-transformed.
TEST(RunReports, BscalNote) {
  const std::string note =
      "\n FOR SCALING OF THE SENSITIVITIES, B IS REPLACED BY\n"
      " BSCAL (THE ALTERNATE SCALING FACTOR) FOR PARAMETER(S):\n";
  struct Case {
    const char* what;
    const char* verbose;
    const char* p_items;
    const char* q_items;
    std::string after_table;  // between the sensitivity table and the STOP job
  };
  const Case cases[] = {
      {"p only", "3", "BSCAL=3", "BSCAL=3", note + "     p           \n"},
      {"both", "3", "BSCAL=2.5", "BSCAL=5", note + "     p             q           \n"},
      {"none, at VERBOSE 4", "4", "BSCAL=3 LN=1", "BSCAL=4",
       " No parameter will use BSCAL for scaling\n"},
      {"none, at VERBOSE 3", "3", "BSCAL=2", "", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Problem p = model_problem({"p + q", "p + 2*q", "p + 3*q"},
                              std::string("BEGIN PARAMETER_DATA\n"
                                          "  PARAMNAME=p STARTVALUE=2.0 ADJUSTABLE=yes "
                                          "PERTURBRAT=0.25 ") +
                                  c.p_items +
                                  "\n  PARAMNAME=q STARTVALUE=4.0 ADJUSTABLE=yes "
                                  "PERTURBRAT=0.125 " +
                                  c.q_items + "\nEND PARAMETER_DATA\n");
    p.options = std::string("BEGIN OPTIONS\n  VERBOSE=") + c.verbose + "\nEND OPTIONS\n";
    ProgramRun run = run_problem(p);
    ASSERT_EQ(run.exit_status, 0) << c.what << run.console << run.output;
    const std::string last_row = "     3  o3                      1.0000        3.0000    \n";
    EXPECT_NE(run.output.find(last_row + c.after_table + job_line("STOP")), std::string::npos)
        << c.what << "\n"
        << from_first_job(run.output);
  }
}

// A report file that cannot be written (a directory stands in its name)
// stops the run naming it, after the files before it and before any after
// it: for a report made in turn (3 observations) and for one made on a
// thread while the table and the "_su" file are written (2 parameters x
// 32,768 observations).
TEST(RunReports, AReportFileThatCannotBeWrittenStopsTheRunInItsTurn) {
  const std::vector<std::string> files = {"run1.css.csv",      "run1.dss.csv",
                                          "run1.pcc.csv",      "run1.residuals.csv",
                                          "run1.groups.csv",   "run1.sensitivities.csv",
                                          "run1.jcb",          "run1.summary.json",
                                          "run1.report.html"};
  constexpr int kManyObservations = 32768;
  std::string observations = "BEGIN OBSERVATION_DATA\n";
  std::string instructions = "vif @\n";
  for (int i = 1; i <= kManyObservations; ++i) {
    const std::string name = "o" + std::to_string(i);
    observations += "  OBSNAME=" + name + " OBSVALUE=" + std::to_string(i % 9) +
                    " STATISTIC=0.5 STATFLAG=SD\n";
    instructions += "l1 !" + name + "!\n";
  }
  observations += "END OBSERVATION_DATA\n";
  for (bool many : {false, true}) {
    for (std::size_t blocked : {std::size_t{0}, files.size() - 1}) {
      SCOPED_TRACE(std::string(many ? "many" : "three") + " observations, " + files[blocked]);
      TempDir dir;
      Problem p = model_problem({"p + q", "p + 2*q", "p + 3*q"}, kLinearParameters);
      if (many) {
        p.observations = observations;
        p.instruction_text = instructions;
        p.other_files = {{"model.sh",
                          "#!/bin/sh\nawk '$1 == \"p\" { p = $2 } $1 == \"q\" { q = $2 } END {"
                          " for (i = 1; i <= " +
                              std::to_string(kManyObservations) +
                              "; i++) printf \"%.17g\\n\", p + (i % 5) * q }' m.in > m.out\n"}};
      }
      std::filesystem::create_directory(files[blocked]);
      ProgramRun run = run_problem(p);
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_NE(run.output.find("Error opening file: \"" + files[blocked] + "\""),
                std::string::npos)
          << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0);
      EXPECT_TRUE(file_exists("run1._su"));
      for (std::size_t f = 0; f < files.size(); ++f) {
        if (f != blocked) {
          EXPECT_EQ(file_exists(files[f]), f < blocked) << files[f];
        }
      }
      if (blocked > 0) {
        const std::string dss = read_file("run1.dss.csv");
        EXPECT_EQ(std::count(dss.begin(), dss.end(), '\n'), (many ? kManyObservations : 3) + 1);
      }
    }
  }
}

}  // namespace
}  // namespace kalvorin::testing
