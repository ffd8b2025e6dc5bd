// Whole runs with a model that fails: no output file, one cut short, a value
// that is not a number, and values so large that a weighted residual or a
// difference quotient overflows. Each failing run stops the program with
// exit status 1 and KALVORIN.out keeps everything written before it.
#include <gtest/gtest.h>

#include <filesystem>

#include "control_loop_fixture.h"

namespace kalvorin::testing {
namespace {

// A model of p and q (read from m.in) that writes the awk statements BODY
// to m.out.
std::string model_writing(const std::string& body) {
  return "#!/bin/sh\nawk '$1 == \"p\" { p = $2 } $1 == \"q\" { q = $2 } END { " + body +
         " }' m.in > m.out\n";
}

const std::string kForwardJob = job_line("FORWARD");
const std::string kSensitivityStart =
    job_line("SENSITIVITY") +
    "\n Method of obtaining sensitivities is: PERTURBATION SENSITIVITY\n" + kPerturbationHeader +
    " p               2.0000          2.5000         0.50000           FORWARD\n";
const std::string kPerturbationOfQ =
    kPerturbationHeader +
    " q               4.0000          4.5000         0.50000           FORWARD\n";

TEST(ModelFailuresRun, FailedRunsStopWithTheExtractionMessages) {
  struct Case {
    const char* what;
    std::string model;
    std::string output_tail;  // what KALVORIN.out ends with
    std::string console;
  };
  const std::string no_file =
      "Error reading model output file(s): cannot open model output file m.out.";
  const Case cases[] = {
      {"no output file", "#!/bin/sh\nrm -f m.out\n",
       default_output_files_echo() + kForwardJob + "\n Error in instruction: \"" + no_file + "\"\n",
       kForwardJob + " " + no_file + "\n"},
      // The forward run is complete; the run with q perturbed writes two of
      // the three lines.
      {"output cut short in a perturbed run",
       model_writing("print p + q; print p + 2*q; if (q == 4) print p + 3*q"),
       kSensitivityStart + kPerturbationOfQ +
           "\n Error in instruction: \"Error reading model output file(s): unexpected end to "
           "model output file m.out.\"\n"
           " Error in instruction: \"l1 !o3!\"\n",
       kForwardJob + job_line("SENSITIVITY") +
           " Error reading model output file(s): unexpected end to model output file\n"
           "   m.out.\n"},
      {"a value that is not a number", model_writing("print p + q; print \"NaN\"; print 1"),
       kForwardJob + "\n Error in instruction: \"Error reading model output file(s): cannot read "
                     "extract-value \"o2\" from line 2 of model output file m.out.\"\n"
                     " Error in instruction: \"l1 !o2!\"\n",
       kForwardJob +
           " Error reading model output file(s): cannot read extract-value \"o2\" from line\n"
           "   2 of model output file m.out.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Problem p = model_problem({}, kLinearParameters);
    p.other_files = {{"model.sh", c.model}};
    const ProgramRun run = run_problem(p);
    expect_stop(run, c.output_tail, c.console);
    EXPECT_EQ(run.output.find("UNSCALED SENSITIVITIES"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("run1._su"));
  }
}

// o3 is -1.7E+308 in the forward run and the run with p perturbed, and
// +1.7E+308 with q perturbed: its weighted residual 2 (14.5 + 1.7E+308)
// overflows, which the fit report warns of; its quotient for q, 3.4E+308 /
// 0.5, overflows too, which stops the run before any sensitivity is
// reported. The rows were written by gfortran.
TEST(ModelFailuresRun, HugeValuesAreNeverReportedAsPlainResults) {
  TempDir dir;
  Problem p = model_problem({}, kLinearParameters);
  p.other_files = {
      {"model.sh", model_writing("print p + q; print p + 2*q; "
                                 "if (q > 4) print \"1.7e308\"; else print \"-1.7e308\"")}};
  const ProgramRun run = run_problem(p);
  const std::string loop = from_first_job(run.output);
  EXPECT_NE(loop.find(" o3                      14.5000     -1.700000+308  1.7000+308    2.00  "
                      "      Infinity\n"),
            std::string::npos)
      << loop;
  EXPECT_NE(loop.find(" SUM OF SQUARED WEIGHTED RESIDUALS           :      Infinity\n"),
            std::string::npos)
      << loop;
  EXPECT_NE(loop.find("\n WARNING: The sum of squared weighted residuals is not a finite number:\n"
                      " it overflows at observation \"o3\", whose weighted residual is Infinity "
                      "(STA_UEV_FIT)\n"),
            std::string::npos)
      << loop;
  const std::string stop =
      " ERROR: The sensitivity of observation \"o3\" to parameter \"q\" is not a finite\n"
      "   number: (0.17000+309 - -0.17000+309) / 0.50000 gives Infinity. Check the\n"
      "   values the model writes for this observation (SEN_UEV_DIFFQUOT)\n";
  expect_stop(run, kPerturbationOfQ + "\n" + stop, kForwardJob + job_line("SENSITIVITY") + stop);
  EXPECT_EQ(loop.find("UNSCALED SENSITIVITIES"), std::string::npos) << loop;
  EXPECT_FALSE(std::filesystem::exists("run1._su"));
}

}  // namespace
}  // namespace kalvorin::testing
