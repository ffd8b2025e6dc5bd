// Whole runs with derivatives that the model writes itself: both
// orientations of the derivatives file, free-form and with a read format,
// the job sequences with and without a forward-and-derivatives command, and
// derivatives files that do not read. The model is y = (p^2, p q, q^2) at
// p = 2, q = 4, whose exact derivatives (2p, q, 0) and (0, p, 2q) it writes;
// a forward difference of q (increment 0.5) gives 8.5 for q^2 instead of 8,
// so every value shows which method made it.
#include <gtest/gtest.h>

#include <filesystem>

#include "control_loop_fixture.h"

namespace kalvorin::testing {
namespace {

// The model: `sh model.sh MODE` writes m.out, appends "MODE p q" to runs.log
// and, unless MODE is f, runs DERIVATIVES (awk statements) as well.
std::string derivatives_model(const std::string& derivatives) {
  return "#!/bin/sh\nawk -v mode=\"$1\" '$1 == \"p\" { p = $2 } $1 == \"q\" { q = $2 } END {"
         " printf \"%.17g\\n%.17g\\n%.17g\\n\", p*p, p*q, q*q > \"m.out\";"
         " print mode, p + 0, q + 0 >> \"runs.log\";"
         " if (mode != \"f\") { " +
         derivatives + " } }' m.in\n";
}

// One line per dependent o3, o1, o2; one value per parameter q, p.
const std::string kRowDepDerivatives =
    "printf \"%.17g %.17g\\n\", 2*q, 0 > \"derivs.dat\";"
    " printf \"%.17g %.17g\\n\", 0, 2*p > \"derivs.dat\";"
    " printf \"%.17g\\n%.17g\\n\", p, q > \"derivs.dat\";";  // a record over two lines
const std::string kRowDepInterface =
    "# where the model writes its derivatives\n"
    "derivs.dat\n0\n3 2\n"
    "# one line per dependent\n"
    "ROW/DEP\n(FREE)\nPARAMETERS\nq p\nDEPENDENTS\no3 o1\no2\n";

// After a header line, one record per parameter q, p for the dependents
// o2, o3, o1: ten times the value in five columns, without a decimal point,
// after a letter that a free-form read would refuse.
const std::string kRowParDerivatives =
    "print \"derivatives\" > \"derivs.dat\";"
    " printf \"x%5d%5d%5d\\n\", 10*p, 20*q, 0 > \"derivs.dat\";"
    " printf \"x%5d%5d%5d\\n\", 10*q, 0, 20*p > \"derivs.dat\";";
const std::string kRowParInterface =
    "derivs.dat\n1\n3 2\nrow/par\n'(1x,3F5.1)'\nPARAMETERS\nq p\nDEPENDENTS\no2 o3 o1\n";

const std::string kForward = "  COMMAND='sh model.sh f' PURPOSE=forward\n";
const std::string kDerivatives = "  COMMAND='sh model.sh d' PURPOSE=derivatives\n";
const std::string kForwardAndDerivatives = "  COMMAND='sh model.sh fd' PURPOSE=forward&der\n";

std::string parameters(int p_method, int q_method) {
  return "BEGIN PARAMETER_DATA\n"
         "  PARAMNAME=p STARTVALUE=2.0 ADJUSTABLE=yes PERTURBRAT=0.25 ISENMETHOD=" +
         std::to_string(p_method) +
         "\n"
         "  PARAMNAME=q STARTVALUE=4.0 ADJUSTABLE=yes PERTURBRAT=0.125 ISENMETHOD=" +
         std::to_string(q_method) + "\nEND PARAMETER_DATA\n";
}

Problem derivatives_problem(const std::string& commands, const std::string& model_derivatives,
                            const std::string& interface, int p_method, int q_method) {
  Problem p = model_problem({}, parameters(p_method, q_method));
  p.commands = "BEGIN MODEL_COMMAND_LINES\n" + commands + "END MODEL_COMMAND_LINES\n";
  p.other_files = {{"model.sh", derivatives_model(model_derivatives)}};
  if (!interface.empty()) {
    p.options = "BEGIN OPTIONS\n  DERIVATIVES_INTERFACE=m.di\nEND OPTIONS\n";
    p.other_files.push_back({"m.di", interface});
  }
  return p;
}

// The job and method lines of the control loop, in order.
std::string job_and_method_lines(const std::string& output) {
  std::string lines;
  for (std::size_t at = output.find(kFirstJobLine); at != std::string::npos;) {
    const std::size_t end = output.find('\n', at + 1);
    const std::string line = output.substr(at + 1, end - at - 1);
    if (line.find("Job of current iteration") != std::string::npos ||
        line.find("Method of obtaining") != std::string::npos)
      lines += line.substr(line.find(':') + 2) + "\n";
    at = end;
    if (line.find(": STOP") != std::string::npos) break;
  }
  return lines;
}

const std::string kSuExact =
    kSuHeader +
    " o1                        1          4.000000000000000         0.000000000000000    \n"
    " o2                        1          4.000000000000000         2.000000000000000    \n"
    " o3                        1          0.000000000000000         8.000000000000000    \n";
const std::string kSuForwardQ =
    kSuHeader +
    " o1                        1          4.000000000000000         0.000000000000000    \n"
    " o2                        1          4.000000000000000         2.000000000000000    \n"
    " o3                        1          0.000000000000000         8.500000000000000    \n";

TEST(ModelDerivativesRun, JobSequences) {
  const std::string pert = "PERTURBATION SENSITIVITY\n";
  const std::string model = "MODEL-CALCULATED SENSITIVITY\n";
  struct Case {
    const char* what;
    std::string commands, interface;
    int p_method, q_method;
    std::string jobs, runs, su;
  };
  const Case cases[] = {
      {"no derivatives interface file", kForward, "", 1, 1,
       "FORWARD\nSENSITIVITY\n" + pert + "STOP\n", "f 2 4\nf 2.5 4\nf 2 4.5\n",
       kSuHeader +
           " o1                        1          4.500000000000000         0.000000000000000    \n"
           " o2                        1          4.000000000000000         2.000000000000000    \n"
           " o3                        1          0.000000000000000         8.500000000000000    "
           "\n"},
      {"interface file, q by perturbation", kForward + kDerivatives, kRowDepInterface, 0, 1,
       "FORWARD\nSENSITIVITY\n" + model + "SENSITIVITY\n" + pert + "STOP\n",
       "f 2 4\nd 2 4\nf 2 4.5\n", kSuForwardQ},
      {"interface file, all model-calculated", kForward + kDerivatives, kRowDepInterface, 0, 0,
       "FORWARD\nSENSITIVITY\n" + model + "STOP\n", "f 2 4\nd 2 4\n", kSuExact},
      {"forward-and-derivatives command, q central",
       kForward + kDerivatives + kForwardAndDerivatives, kRowDepInterface, 0, 2,
       "FORWARD&SENS\n" + model + "SENSITIVITY\n" + pert + "STOP\n", "fd 2 4\nf 2 4.5\nf 2 3.5\n",
       kSuExact},
      {"forward-and-derivatives command, all model-calculated",
       kForward + kDerivatives + kForwardAndDerivatives, kRowDepInterface, 0, 0,
       "FORWARD&SENS\n" + model + "SENSITIVITY\n" + model + "STOP\n", "fd 2 4\nd 2 4\n", kSuExact},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ProgramRun run = run_problem(
        derivatives_problem(c.commands, kRowDepDerivatives, c.interface, c.p_method, c.q_method));
    ASSERT_EQ(run.exit_status, 0) << c.what << "\n" << run.console << run.output;
    EXPECT_EQ(job_and_method_lines(run.output), c.jobs) << c.what;
    EXPECT_EQ(read_file("runs.log"), c.runs) << c.what;
    EXPECT_EQ(read_file("run1._su"), c.su) << c.what;
    // Every forward job reports its fit.
    EXPECT_NE(run.output.find("FIT OF SIMULATED EQUIVALENTS"), std::string::npos) << c.what;
  }
}

// kalvorin --check counts the runs that the jobs then make.
TEST(ModelDerivativesRun, CheckCountsTheRunsOfEveryJobSequence) {
  const struct {
    const char* what;
    std::string commands, interface;
    int p_method, q_method;
  } cases[] = {
      {"no derivatives interface file", kForward, "", 1, 2},
      {"interface file, q by perturbation", kForward + kDerivatives, kRowDepInterface, 0, 1},
      {"interface file, all model-calculated", kForward + kDerivatives, kRowDepInterface, 0, 0},
      {"forward-and-derivatives command, q central",
       kForward + kDerivatives + kForwardAndDerivatives, kRowDepInterface, 0, 2},
      {"forward-and-derivatives command, all model-calculated",
       kForward + kDerivatives + kForwardAndDerivatives, kRowDepInterface, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    derivatives_problem(c.commands, kRowDepDerivatives, c.interface, c.p_method, c.q_method)
        .write();
    const ProgramRun check = run_kalvorin("--check main.in");
    ASSERT_EQ(check.exit_status, 0) << check.console;
    EXPECT_FALSE(std::filesystem::exists("runs.log"));
    const ProgramRun run = run_kalvorin("main.in");
    ASSERT_EQ(run.exit_status, 0) << run.console;
    const std::string runs = std::to_string(read_lines("runs.log").size()) + " model runs to make";
    EXPECT_NE(check.console.find("observations used, " + runs + "\n"), std::string::npos)
        << check.console << read_file("runs.log");
  }
}

const std::string kTableHead =
    "\n UNSCALED SENSITIVITIES:\n\n"
    "                   PARAMETER:  p             q           \n"
    " OBS #  OBSERVATION ---------  ------------  ------------\n";

// A model-calculated job that leaves q to perturbation writes the table with
// the rows it read (q's too, since the file lists q) and no "_su" file; the
// perturbation job then replaces q's row and writes the file.
TEST(ModelDerivativesRun, RowDepTableBeforeAndAfterThePerturbationOfTheRest) {
  TempDir dir;
  ProgramRun run = run_problem(
      derivatives_problem(kForward + kDerivatives, kRowDepDerivatives, kRowDepInterface, 0, 1));
  ASSERT_EQ(run.exit_status, 0) << run.console << run.output;
  const std::string loop = from_first_job(run.output);
  const std::string model_table = kTableHead +
                                  "     1  o1                      4.0000        0.0000    \n"
                                  "     2  o2                      4.0000        2.0000    \n"
                                  "     3  o3                      0.0000        8.0000    \n";
  const std::string final_table = kTableHead +
                                  "     1  o1                      4.0000        0.0000    \n"
                                  "     2  o2                      4.0000        2.0000    \n"
                                  "     3  o3                      0.0000        8.5000    \n";
  const std::size_t first = loop.find(model_table);
  ASSERT_NE(first, std::string::npos) << loop;
  const std::size_t second = loop.find(final_table, first);
  ASSERT_NE(second, std::string::npos) << loop;
  // Only the perturbation of q lies between the two tables.
  const std::string between = loop.substr(first + model_table.size(), second - first);
  EXPECT_NE(between.find(" q               4.0000          4.5000         0.50000           "
                         "FORWARD\n"),
            std::string::npos)
      << between;
  EXPECT_EQ(between.find("\n p  "), std::string::npos) << between;
  EXPECT_EQ(read_file("run1._su"), kSuForwardQ);
}

TEST(ModelDerivativesRun, RowParWithAReadFormatAndALineSkipped) {
  TempDir dir;
  ProgramRun run = run_problem(
      derivatives_problem(kForwardAndDerivatives, kRowParDerivatives, kRowParInterface, 0, 0));
  ASSERT_EQ(run.exit_status, 0) << run.console << run.output;
  EXPECT_EQ(read_file("runs.log"), "fd 2 4\nfd 2 4\n");
  EXPECT_EQ(read_file("run1._su"), kSuExact);
  EXPECT_NE(from_first_job(run.output)
                .find(kTableHead + "     1  o1                      4.0000        0.0000    \n"
                                   "     2  o2                      4.0000        2.0000    \n"
                                   "     3  o3                      0.0000        8.0000    \n"),
            std::string::npos)
      << run.output;
}

// A derivatives file that does not read stops the run, naming the file and
// where it went wrong, with what was written before kept.
TEST(ModelDerivativesRun, DerivativesFileThatDoesNotRead) {
  struct Case {
    const char* what;
    std::string derivatives;  // what the model writes
    std::string message;      // the end of KALVORIN.out
  };
  const Case cases[] = {
      {"too few values", "printf \"8 0\\n0 4\\n2\\n\" > \"derivs.dat\";",
       "\n ERROR reading file of model-calculated derivatives \"derivs.dat\" "
       "(SEN_UEV_POPX_METHOD0):\n"
       " Too few values: record 3 (dependent \"o2\") needs 2, End of file \"derivs.dat\" "
       "reached after line 3\n"},
      {"a value that is not a number", "printf \"8 0\\n0 four\\n2 4\\n\" > \"derivs.dat\";",
       "\n ERROR reading file of model-calculated derivatives \"derivs.dat\" "
       "(SEN_UEV_POPX_METHOD0):\n"
       " Cannot read \"four\" as a number on line 2 of file \"derivs.dat\", record 2 "
       "(dependent \"o1\")\n"},
      {"no derivatives file", "",
       "\n ERROR: File of model-calculated derivatives \"derivs.dat\"\n"
       " does not exist (SEN_UEV_POPX_METHOD0)\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ProgramRun run = run_problem(
        derivatives_problem(kForward + kDerivatives, c.derivatives, kRowDepInterface, 0, 0));
    EXPECT_EQ(run.exit_status, 1) << c.what;
    const std::string loop = from_first_job(run.output);
    EXPECT_NE(loop.find("FIT OF SIMULATED EQUIVALENTS"), std::string::npos) << c.what << loop;
    EXPECT_TRUE(ends_with(loop, c.message)) << c.what << "\n" << loop;
    EXPECT_EQ(loop.find("UNSCALED SENSITIVITIES"), std::string::npos) << c.what << loop;
    EXPECT_FALSE(std::filesystem::exists("run1._su")) << c.what;
  }
}

}  // namespace
}  // namespace kalvorin::testing
