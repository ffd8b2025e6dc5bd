// kalvorin-import-pst on a control file written for the test, then
// kalvorin on the converted problem with a real model process.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "platform/units.h"

namespace kalvorin::testing {
namespace {

// y(x) = a + b x + c x^2 + d + e x^3 at x = 1..5 (the flows q1..q5) and
// x = 6, 7 (the heads h1, h2). c is fixed, d tied to a, b log-transformed
// with central differences, e with an absolute increment.
const char* const kControlFile =
    "pcf\n"
    "* control data\n"
    "norestart estimation\n"
    "5 7 3 0 2\n"
    "1 1 single point 1 0 0\n"
    "5.0 2.0 0.3 0.03 10\n"
    "10.0 10.0 0.001\n"
    "0.1\n"
    "30 0.01 3 3 0.01 3\n"
    "1 1 1\n"
    "* parameter groups\n"
    "lin relative 0.01 0.0 always_1 1.0 parabolic\n"
    "slope relative 0.02 0.0 always_2 1.5 outside_pts\n"
    "abs absolute 0.001 0.0 switch 2.0 parabolic\n"   // line 14
    "* parameter data\n"
    "a none relative 2.0 -10 10 lin 1.0 0.0 1\n"
    "b log factor 0.5 0.01 10 slope 1.0 0.0 1\n"
    "c fixed relative 0.25 0 1 none 1.0 0.0 1\n"
    "d tied relative 1.0 0 10 lin 1.0 0.0 1\n"        // line 19
    "e none relative 0.01 -1 1 abs 1.0 0.0 1\n"
    "d a\n"
    "* observation groups\n"
    "flows\n"
    "heads heads.cov\n"
    "* observation data\n"
    "q1 3.86 2.0 flows\n"
    "h1 17.0 1.0 heads\n"
    "q2 5.0 0.5 flows\n"
    "q3 7.32 1.0 flows\n"                             // line 29
    "h2 22.5 1.0 heads\n"
    "q4 9.59 4.0 flows\n"
    "q5 14.0 0.25 flows\n"
    "* model command line\n"
    "sh model.sh\n"
    "* model input/output\n"
    "model.tpl model.in\n"
    "model.ins model.out\n"
    "* prior information\n";

// The blanks around each "=" matter: the model takes the third word of a line as the value, so
// "a=" written together would leave it nothing to read. The fields differ in width, c having the
// narrowest.
const char* const kTemplate =
    "ptf #\n"
    "a = #a          #\n"
    "b = #b          #\n"
    "c = #c      #\n"
    "d = #d          #\n"
    "e = #e                 #\n";

// Every item kind: primary and secondary markers, line advance, whitespace,
// tab, fixed, semi-fixed and non-fixed values, the dummy, a continuation.
const char* const kInstructions =
    "pif $\n"
    "$flows at stations$\n"
    "l1 $q1 =$ !q1! $,$ $q2=$ !q2!\n"
    "l1 w !dum! !q3!\n"
    "$HEADS$\n"
    "l1 [h1]11:30\n"
    "l1 (h2)13:16\n"
    "l1 t5 !q4!\n"
    "l1 !dum!\n"
    "& !dum! !q5!\n";

// The heads' covariance, its rows in the other order than the observations.
const char* const kCovariance =
    "2 2 1\n"
    "0.09 0.01\n"
    "0.01 0.04\n"
    "* row and column names\n"
    "h2\n"
    "h1\n";

// Evaluates y(x) from the "name = value" lines of model.in and lays the results out for
// kInstructions, so the two must change together. For example "%-10s%20.10e" puts h1 in columns 11
// to 30, just what [h1]11:30 reads. "h2 value:  " is 11 characters long, so h2 starts in column 12
// and the semi-fixed (h2)13:16 has to widen to the whole number. On the q3 line the dummy takes
// the word "3:" before the value.
const char* const kModel =
    "awk '\n"
    "  { v[$1] = $3 }\n"
    "  function y(x) { return v[\"a\"] + v[\"b\"]*x + v[\"c\"]*x*x + v[\"d\"] + v[\"e\"]*x*x*x }\n"
    "  END {\n"
    "    print \"MODEL RESULTS\"\n"
    "    print \"flows at stations\"\n"
    "    printf \"  q1 = %.10e, q2=%.10e\\n\", y(1), y(2)\n"
    "    printf \"station 3: %.10e end\\n\", y(3)\n"
    "    print \"HEADS\"\n"
    "    printf \"%-10s%20.10e\\n\", \"h1\", y(6)\n"
    "    printf \"h2 value:  %.10e\\n\", y(7)\n"
    "    printf \"tab   %.10e tail\\n\", y(4)\n"
    "    printf \"q5 line: %.10e\\n\", y(5)\n"
    "  }\n"
    "' model.in > model.out\n";

// Puts the problem in the subfolder prob of the current directory, so a TempDir must exist first.
// The control file names its companions without a folder, which makes the importer look for them
// beside the control file and not where it was started. A test passes its own CONTROL_FILE to
// break one line of it.
void write_problem(const std::string& control_file = kControlFile) {
  run_process("mkdir -p prob");
  write_file("prob/case.pst", control_file);
  write_file("prob/model.tpl", kTemplate);
  write_file("prob/model.ins", kInstructions);
  write_file("prob/heads.cov", kCovariance);
  write_file("prob/model.sh", kModel);
}

// ARGUMENTS go to the shell unquoted, so one string can hold an option, a path and a NAME. Each
// call overwrites err.txt: read it before running the importer again.
ProcessResult run_importer(const std::string& arguments) {
  return run_process(std::string("'") + KALVORIN_IMPORT_PST_EXE + "' " + arguments + " 2>err.txt");
}

// Quotes mean nothing here: a quoted name that holds blanks comes back as several words.
std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(ImportPst, TheConvertedProblemRunsWithTheModelsSensitivitiesAndWeightedResiduals) {
  TempDir dir;
  write_problem();
  ProcessResult import = run_importer("prob/case.pst");
  ASSERT_EQ(import.exit_status, 0) << import.output << read_file("err.txt");
  EXPECT_EQ(import.output,
            "Wrote prob/case.in\nWrote prob/case.model.tpl\nWrote prob/case.model.ins\n"
            "Wrote prob/case.heads.cov\n"
            "Run the problem in the control file's folder with: kalvorin case.in\n");
  const std::vector<std::string> warnings = {
      "kalvorin-import-pst: warning: prob/case.pst line 14: parameter group \"abs\": FORCEN "
      "switch becomes forward differences",
      "kalvorin-import-pst: warning: prob/case.pst line 19: parameter \"d\" is tied to \"a\"",
      "kalvorin-import-pst: warning: prob/case.pst line 3: left out, as a sensitivity run has no "
      "use for them: the estimation settings of \"* control data\" (PESTMODE and the lines after "
      "NTPLFLE) (lines 3-10); PARCHGLIM (lines 16-20)\n"};
  const std::vector<std::string> err = read_lines("err.txt");
  ASSERT_EQ(err.size(), warnings.size()) << read_file("err.txt");
  // Each expected text has to match only from the start of its line, so the first two warnings may
  // go on after it. The third ends with a line end and therefore has to match in full.
  for (std::size_t i = 0; i < err.size(); ++i)
    EXPECT_EQ((err[i] + "\n").rfind(warnings[i], 0), 0u) << err[i];

  // Log-transformed, fixed and tied parameters.
  const std::string input = read_file("prob/case.in");
  EXPECT_EQ(input.rfind("# Converted by kalvorin-import-pst from prob/case.pst.\n", 0), 0u);
  // The slope group's PERTURBRAT is its increment times the multiplier for central differences,
  // 0.02 x 1.5 = 0.03. The abs group became forward differences, so its 0.001 is kept without the
  // multiplier 2.0. Parameter c has the group "none" and gets no GROUPNAME. The line end in each
  // text makes a further field at the end of the line fail the check.
  for (const char* line :
       {"  PARAMNAME=b  GROUPNAME=slope  STARTVALUE=0.5  LOWERBOUND=0.01  UPPERBOUND=10  "
        "ADJUSTABLE=yes  LN=1\n",
        "  PARAMNAME=c  STARTVALUE=0.25  LOWERBOUND=0  UPPERBOUND=1  ADJUSTABLE=no  LN=0\n",
        "  PARAMNAME=d  GROUPNAME=lin  STARTVALUE=1  LOWERBOUND=0  UPPERBOUND=10  ADJUSTABLE=no  "
        "LN=0\n",
        "  GROUPNAME=slope  ISENMETHOD=2  PERTURBRAT=0.03  PERTURBMIN=0\n",
        "  GROUPNAME=abs  ISENMETHOD=1  PERTURBRAT=0  PERTURBMIN=0.001\n", "  OUTNAME=case\n"}) {
    EXPECT_NE(input.find(line), std::string::npos) << line;
  }

  // The user's own files stay as they were.
  EXPECT_EQ(read_file("prob/case.pst"), kControlFile);
  EXPECT_EQ(read_file("prob/model.tpl"), kTemplate);
  EXPECT_EQ(read_file("prob/model.ins"), kInstructions);
  EXPECT_EQ(read_file("prob/heads.cov"), kCovariance);

  // Started inside prob because case.in names its files relative to that folder; KALVORIN.out and
  // case._su are then written there too.
  ProcessResult run = run_process(std::string("cd prob && '") + KALVORIN_EXE + "' case.in");
  ASSERT_EQ(run.exit_status, 0) << run.output;

  // d y / d a = 1, d y / d b = x, d y / d e = x^3.
  const std::map<std::string, double> x = {{"q1", 1}, {"q2", 2}, {"q3", 3}, {"q4", 4},
                                           {"q5", 5}, {"h1", 6}, {"h2", 7}};
  const std::vector<std::string> su = read_lines("prob/case._su");
  // The header and one row for each of the seven observations.
  ASSERT_EQ(su.size(), 8u);
  // The quoted headings split at their blanks, hence a lone quote after each parameter name. Only
  // a, b and e have columns: c is fixed and d is not adjustable after the conversion.
  EXPECT_EQ(words_of(su[0]), (std::vector<std::string>{"\"OBSERVATION", "NAME\"", "\"PLOT",
                                                       "SYMBOL\"", "\"a", "\"", "\"b", "\"",
                                                       "\"e", "\""}));
  for (std::size_t i = 1; i < su.size(); ++i) {
    const std::vector<std::string> w = words_of(su[i]);
    ASSERT_EQ(w.size(), 5u) << su[i];
    // Looked up by name, as the control file mixes flows and heads; at() throws on a name that is
    // not an observation.
    const double xi = x.at(w[0]);
    // y is linear in a, b and e, so forward and central differences both give the exact slope
    // whatever the increment, and the tolerance has only rounding to cover. The 1 for a shows that
    // d stays at its start value: moving with a in the ratio 1.0 / 2.0, it would make this 1.5.
    EXPECT_NEAR(std::stod(w[2]), 1.0, 1e-8) << su[i];
    // The slope is by b itself, not by its logarithm, although b has LN=1.
    EXPECT_NEAR(std::stod(w[3]), xi, 1e-8 * xi) << su[i];
    EXPECT_NEAR(std::stod(w[4]), xi * xi * xi, 1e-8 * xi * xi * xi) << su[i];
  }

  // The weighted residuals are PEST's: weight x (observed - simulated), the
  // simulated values 3.76, 5.08, 7.02, 9.64, 13.0 at the start values.
  const std::map<std::string, double> weighted = {
      {"q1", 2.0 * (3.86 - 3.76)}, {"q2", 0.5 * (5.0 - 5.08)},  {"q3", 1.0 * (7.32 - 7.02)},
      {"q4", 4.0 * (9.59 - 9.64)}, {"q5", 0.25 * (14.0 - 13.0)}};
  int found = 0;
  for (const std::string& line : read_lines("prob/KALVORIN.out")) {
    const std::vector<std::string> w = words_of(line);
    // Picks the residual rows out of the whole listing by shape: six words, the first a flow's
    // name. The heads are left out because their weighting comes from the covariance matrix and is
    // checked through the sum below. The count after the loop catches a layout change that would
    // make this filter skip the rows.
    if (w.size() != 6 || !weighted.count(w[0])) continue;
    EXPECT_NEAR(std::stod(w[5]), weighted.at(w[0]), 1e-9) << line;
    ++found;
  }
  EXPECT_EQ(found, 5);
  // With the heads' residuals r = (-0.16, 0.32) and their covariance C in
  // the observations' order, r' C^-1 r = 0.007424 / 0.0035 = 2.1211429; the
  // flows add 0.04 + 0.0016 + 0.09 + 0.04 + 0.0625 = 0.2341.
  const std::string out = read_file("prob/KALVORIN.out");
  const std::string sum_label = "SUM OF SQUARED WEIGHTED RESIDUALS           :";
  const std::size_t at = out.find(sum_label);
  // Must stop the test here: with npos the position below would wrap round and a number would be
  // read from an unrelated place.
  ASSERT_NE(at, std::string::npos);
  // This also proves that the covariance rows are matched by name. Taken in file order, h2 before
  // h1, the heads would give 0.011264 / 0.0035 = 3.2183 and the sum would be 3.4524.
  EXPECT_NEAR(std::stod(out.substr(at + sum_label.size(), 20)), 2.3552, 1e-4);
}

TEST(ImportPst, NeverReplacesAnExistingFileWithoutForce) {
  TempDir dir;
  write_problem();
  write_file("prob/case.model.ins", "mine\n");
  ProcessResult refused = run_importer("prob/case.pst");
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(read_file("err.txt"),
            "kalvorin-import-pst: error: \"prob/case.model.ins\" exists and is not replaced (give "
            "--force to replace the converted files)\n");
  EXPECT_EQ(read_file("prob/case.model.ins"), "mine\n");
  // The importer lists case.in first when it succeeds, so its absence shows that the existing file
  // was noticed before anything was written.
  EXPECT_FALSE(file_exists("prob/case.in"));

  ProcessResult forced = run_importer("--force prob/case.pst");
  EXPECT_EQ(forced.exit_status, 0) << read_file("err.txt");
  // The converted copy starts with "vif" where the user's file has "pif", so "mine" has been
  // replaced.
  EXPECT_EQ(read_file("prob/case.model.ins").rfind("vif $\n", 0), 0u);

  // Another NAME names every converted file.
  ProcessResult named = run_importer("prob/case.pst other");
  EXPECT_EQ(named.exit_status, 0) << read_file("err.txt");
  // The names inside the converted input follow NAME as well, and the files land beside the
  // control file although NAME has no folder.
  EXPECT_NE(read_file("prob/other.in").find("TEMPLATEFILE=other.model.tpl"), std::string::npos);
  EXPECT_TRUE(file_exists("prob/other.model.ins"));
  EXPECT_TRUE(file_exists("prob/other.heads.cov"));

  // A NAME whose copies would replace the problem's own files is refused
  // even with --force: "model" would write model.in over the model's input.
  ProcessResult own = run_importer("--force prob/case.pst model");
  // The model has not run in this test, so prob/model.in does not exist yet: the refusal rests on
  // the control file naming it, not on finding it.
  EXPECT_EQ(own.exit_status, 1);
  EXPECT_EQ(read_file("err.txt"),
            "kalvorin-import-pst: error: \"prob/model.in\" is a file of the problem itself and is "
            "never replaced: choose another NAME\n");
}

TEST(ImportPst, AControlFileThatCannotBeReadStopsNamingTheLine) {
  TempDir dir;
  std::string broken = kControlFile;
  // Same length, one character changed. Reading just the leading "7" as a number would let the
  // line pass, so the whole word has to be checked.
  broken.replace(broken.find("q3 7.32"), 7, "q3 7,32");
  write_problem(broken);
  ProcessResult run = run_importer("prob/case.pst");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(read_file("err.txt"),
            "kalvorin-import-pst: error: prob/case.pst line 29: expected OBSVAL, the observed value "
            "(a number) in \"* observation data\", found \"7,32\"\n");
  EXPECT_FALSE(file_exists("prob/case.in"));

  ProcessResult missing = run_importer("prob/none.pst");
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(read_file("err.txt"),
            "kalvorin-import-pst: error: cannot read the control file \"prob/none.pst\"\n");
}

TEST(ImportPst, AnswersHelpAndVersionLikeThePrograms) {
  TempDir dir;
  ProcessResult help = run_importer("--help");
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.output.rfind("Usage: kalvorin-import-pst [--force] CASE.pst [NAME]\n", 0), 0u);
  ProcessResult version = run_importer("--version");
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.output, "KALVORIN 0.1.0\n");
  // Wrong usage, a misspelt option or no control file at all, has its own status 2, apart from the
  // 1 of a conversion that fails.
  EXPECT_EQ(run_importer("--forse case.pst").exit_status, 2);
  EXPECT_EQ(run_importer("").exit_status, 2);
}

}  // namespace
}  // namespace kalvorin::testing
