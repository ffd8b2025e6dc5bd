// Hostile input files, reached through the real program: a dimension line
// claiming gigabytes, a word of megabytes, devices and pipes named as input
// files, an asymmetric covariance matrix, names that would open another file
// than the one named, and an allocation failure. Each stops the run with its
// message and exit status 1; the cases whose fault was memory or an endless
// read run under an address-space limit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// Observations o1 and o2 of a group weighted by the matrix covA of cov.mat.
const std::string kCorrelated =
    "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=heads COVMATRIX=covA\nEND OBSERVATION_GROUPS\n"
    "BEGIN OBSERVATION_DATA\n  OBSNAME=o1 OBSVALUE=1 GROUPNAME=heads\n"
    "  OBSNAME=o2 OBSVALUE=2 GROUPNAME=heads\nEND OBSERVATION_DATA\n"
    "BEGIN MATRIX_FILES\n  MATRIXFILE=cov.mat\nEND MATRIX_FILES\n";

// KALVORIN.out up to the matrix files of kCorrelated, at VERBOSE 3.
const std::string kMatrices =
    "\n OBSERVATIONS\n"
    "  Total number of observations read---------     2\n"
    "  Number of directly extracted observations-     2\n"
    "  Number of observations to be derived------     0\n"
    "  Number of observations to be used---------     2\n\n"
    "\n MATRICES\n";

// An address space far below what the faults claimed, far above a run's need.
constexpr long kMemoryLimitKb = 1L << 20;  // 1 GB

struct HostileCase {
  const char* name;
  std::function<void(Problem&)> setup;  // changes the small problem, makes other files
  std::string output_tail;              // the end of KALVORIN.out
  std::string console;
  std::string arguments = "main.in";
};

void expect_stop(const HostileCase& c, bool bounded) {
  SCOPED_TRACE(c.name);
  TempDir dir;
  Problem p;
  c.setup(p);
  p.write();
  ProgramRun run;
  // The time limit only keeps a hang from holding up the suite.
  const ProcessResult result =
      run_process((bounded ? "ulimit -v " + std::to_string(kMemoryLimitKb) + " && " : "") +
                  "exec timeout 120 '" + KALVORIN_EXE + "' " + c.arguments + " 2>.stderr");
  run.exit_status = result.exit_status;
  run.errors = read_file(".stderr");
  std::remove(".stderr");
  run.console = mask_clock_lines(result.output);
  run.output = mask_clock_lines(read_file("KALVORIN.out"));
  testing::expect_stop(run, c.output_tail, c.console);
  // No input file finds its way whole into the output.
  EXPECT_LT(run.output.size(), 20000u);
}

// The problem with the correlated observations and COV_MAT as cov.mat.
std::function<void(Problem&)> with_matrix_file(const std::string& cov_mat) {
  return [cov_mat](Problem& p) {
    p.observations = kCorrelated;
    p.other_files = {{"cov.mat", cov_mat}};
  };
}

void make_pipe(const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }

TEST(HostileInput, ClaimsOfMemoryStopWithinABoundedAddressSpace) {
  if (kAddressSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unbounded address space";
  const HostileCase cases[] = {
      // 50000 x 50000 doubles are 20 GB: nothing is claimed before values come.
      {"a matrix file that ends after its dimension line",
       with_matrix_file("COMPLETEMATRIX covA\n50000 50000\n1.0 0.5\n"),
       kMatrices + "\n ERROR: End of file while reading matrix \"covA\"\n"
                   " Line 3 of file \"cov.mat\"\n",
       ""},
      {"a value word of 20 MB",
       with_matrix_file("COMPLETEMATRIX covA\n2 2\n1" + std::string(20 << 20, '5')),
       kMatrices + "\n ERROR: Line 3 of file \"cov.mat\" is longer than 1048576 characters: it is "
                   "not a text file that can be read\n",
       ""},
      {"a dimension line of 20 MB",
       with_matrix_file("COMPLETEMATRIX covA\n2 " + std::string(20 << 20, '2') + "\n"),
       kMatrices + "\n ERROR: Line 2 of file \"cov.mat\" is longer than 1048576 characters: it is "
                   "not a text file that can be read\n",
       ""},
      {"a template line past 1 MiB",
       [](Problem& p) { p.template_text = "vtf @\n" + std::string(2 << 20, 'x') + "\n"; },
       "\n ERROR: Line 2 of file \"m.tpl\" is longer than 1048576 characters: it is not a text "
       "file that can be read\n",
       ""},
      // The echo of a compressed matrix needs its full 30000 x 30000 array.
      {"an allocation failure",
       with_matrix_file("COMPRESSEDMATRIX covA\n1 30000 30000 CONTROLRECORD\n"
                        "INTERNAL 1.0 (FREE) 0\n1 1.0\n"),
       kMatrices + "\n Error: Memory allocation failure -- STOP EXECUTION\n",
       " Error: Memory allocation failure -- STOP EXECUTION\n"},
  };
  for (const HostileCase& c : cases) expect_stop(c, true);
}

TEST(HostileInput, SpecialFilesAndNamesStopWithTheirMessage) {
  const std::string name41(41, 'd');
  const HostileCase cases[] = {
      {"a template that is a device",
       [](Problem& p) {
         p.model_input_files =
             "BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in TEMPLATEFILE=/dev/zero\n"
             "END MODEL_INPUT_FILES\n";
       },
       default_output_files_echo(), " Cannot open template file /dev/zero.\n"},
      {"an instruction file that is a pipe without a writer",
       [](Problem& p) {
         make_pipe("pipe");
         p.model_output_files =
             "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out INSTRUCTIONFILE=pipe\n"
             "END MODEL_OUTPUT_FILES\n";
       },
       " Model-output file: m.out   Instruction file: pipe   Category: 0     \n",
       " Cannot open instruction file pipe.\n"},
      {"a matrix file that is a pipe",
       [](Problem& p) {
         make_pipe("pipe");
         p.observations = kCorrelated;
         p.observations.replace(p.observations.find("cov.mat"), 7, "pipe");
       },
       kMatrices + " Error opening file: \"pipe\"\n", " Error opening file: \"pipe\"\n"},
      {"a main input file that is a pipe", [](Problem&) { make_pipe("pipe"); }, banner(),
       " File open failed--status =   9003\n", "pipe"},
      // The name asked for is read up to a bound, cut to 2000 characters and
      // refused for its NULs.
      {"a console without line ends", [](Problem&) {}, banner(),
       " Enter name of input file:\n File open failed--status =   9004\n", "< /dev/zero"},
      // Only one triangle would be used: rows (1, 0.5) and (0.4, 1).
      {"an asymmetric covariance matrix",
       with_matrix_file("COMPLETEMATRIX covA\n2 2\n1.0 0.5\n0.4 1.0\n"),
       kMatrices +
           " Error: Variance-covariance matrix \"covA\" in file \"cov.mat\" is not symmetric:\n"
           "   element (2, 1) differs from element (1, 2)\n",
       " Error: Variance-covariance matrix \"covA\" in file \"cov.mat\" is not symmetric:\n"
       "   element (2, 1) differs from element (1, 2)\n"},
      // The file named by the first 40 characters exists and would be read.
      {"a data-file name longer than the 40 characters kept",
       [name41](Problem& p) {
         p.parameters =
             "BEGIN PARAMETER_DATA TABLE\n NROW=1 NCOL=3 COLUMNLABELS DATAFILES=1\n"
             " PARAMNAME STARTVALUE ADJUSTABLE\n" +
             name41 + "\nEND PARAMETER_DATA\n";
         p.other_files = {{name41.substr(0, 40), "a 1 yes\n"}};
       },
       "\n *** ERROR: Data-file name \"" + name41 +
           "\" is longer than 40 characters (file \"main.in\", line 10)\n"
           " -- STOP EXECUTION (UTL_READBLOCKTABLE)\n",
       ""},
      // m.tpl, the part before the NUL, is the template of the problem.
      {"a template file name with a NUL",
       [](Problem& p) {
         p.model_input_files = std::string("BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in ") +
                               "TEMPLATEFILE=m.tpl" + '\0' + "x\nEND MODEL_INPUT_FILES\n";
       },
       " *** ERROR: The value of TEMPLATEFILE in block MODEL_INPUT_FILES holds a control "
       "character (file \"main.in\", line 15)\n"
       "     1 Errors found -- STOP EXECUTION (UTL_READLIST)\n",
       ""},
  };
  for (const HostileCase& c : cases) expect_stop(c, false);
}

}  // namespace
}  // namespace kalvorin::testing
