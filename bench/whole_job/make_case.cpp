// Writes one case of the whole-run benchmark into a directory: the main
// input file case.in (N adjustable parameters with forward differences, M
// observations), the template model.tpl, the instruction file model.ins and
// values.txt (each parameter's name and start value, for the shell floor).
//
//   bench_make_case DIR N M [VERBOSE]
//
// The command line is "./bench_linear_model M": the caller puts the model
// into DIR.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "bench_make_case: %s\n", message.c_str());
  std::exit(1);
}

std::FILE* create(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) fail("cannot create " + path);
  return f;
}

void close(std::FILE* f, const std::string& path) {
  if (std::ferror(f) != 0 || std::fclose(f) != 0) fail("cannot write " + path);
}

std::string parameter_name(long i) {
  char name[24];
  std::snprintf(name, sizeof name, "p%04ld", i + 1);
  return name;
}

double start_value(long i) { return 1.0 + 0.01 * static_cast<double>(i); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) fail("usage: bench_make_case DIR N M [VERBOSE]");
  const std::string dir = argv[1];
  const long n = std::strtol(argv[2], nullptr, 10);
  const long m = std::strtol(argv[3], nullptr, 10);
  const long verbose = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 3;
  if (n < 1 || n > 9999 || m < 1 || m > 9999999) fail("N must be 1..9999 and M 1..9999999");

  const std::string main_input = dir + "/case.in";
  std::FILE* f = create(main_input);
  std::fprintf(f,
               "BEGIN OPTIONS\n  VERBOSE = %ld\nEND OPTIONS\n"
               "BEGIN CONTROL_DATA\n  OUTNAME = case\nEND CONTROL_DATA\n"
               "BEGIN MODEL_COMMAND_LINES\n  COMMAND = \"./bench_linear_model %ld\"\n"
               "END MODEL_COMMAND_LINES\n",
               verbose, m);
  std::fprintf(f,
               "BEGIN PARAMETER_DATA TABLE\n  NROW=%ld NCOL=3 COLUMNLABELS\n"
               "  PARAMNAME STARTVALUE ADJUSTABLE\n",
               n);
  for (long i = 0; i < n; ++i)
    std::fprintf(f, "  %s %.2f yes\n", parameter_name(i).c_str(), start_value(i));
  std::fprintf(f, "END PARAMETER_DATA\n");
  // Observed values near the simulated ones at the start values.
  std::fprintf(f,
               "BEGIN OBSERVATION_DATA TABLE\n  NROW=%ld NCOL=5 COLUMNLABELS\n"
               "  OBSNAME OBSVALUE STATISTIC STATFLAG EQUATION\n",
               m);
  for (long j = 0; j < m; ++j) {
    const double y =
        start_value(j % n) * static_cast<double>(1 + j % 7) + 0.5 * start_value((31 * j + 7) % n);
    std::fprintf(f, "  o%07ld %.6f 1.0 SD _\n", j + 1, y + 0.01 * static_cast<double>(j % 5 - 2));
  }
  std::fprintf(f,
               "END OBSERVATION_DATA\n"
               "BEGIN MODEL_INPUT_FILES\n  MODINFILE = model.in  TEMPLATEFILE = model.tpl\n"
               "END MODEL_INPUT_FILES\n"
               "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE = model.out  INSTRUCTIONFILE = model.ins\n"
               "END MODEL_OUTPUT_FILES\n");
  close(f, main_input);

  // One parameter space of 16 characters per line.
  const std::string template_file = dir + "/model.tpl";
  f = create(template_file);
  std::fprintf(f, "vtf @\n");
  for (long i = 0; i < n; ++i)
    std::fprintf(f, "%s @%-14s@\n", parameter_name(i).c_str(), parameter_name(i).c_str());
  close(f, template_file);

  const std::string values_file = dir + "/values.txt";
  f = create(values_file);
  for (long i = 0; i < n; ++i)
    std::fprintf(f, "%s %.2f\n", parameter_name(i).c_str(), start_value(i));
  close(f, values_file);

  const std::string instruction_file = dir + "/model.ins";
  f = create(instruction_file);
  std::fprintf(f, "vif ~\n");
  for (long j = 0; j < m; ++j) std::fprintf(f, "l1 !o%07ld!\n", j + 1);
  close(f, instruction_file);
  return 0;
}
