// gwmodel: the process model of the bundled example. Reads an aquifer
// description, writes the heads at the wells and the flows to the two rivers
// and, when asked, the derivatives of those results.
//
//   gwmodel [--derivatives] [input [output [derivatives]]]
//
// The files default to aquifer.dat, results.dat and derivs.dat in the working directory.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flow1d.h"

namespace {

using gwmodel::Aquifer;

// Turns an aquifer description into text files of heads, river flows and optional derivatives.
// Control runs straight through: the description is read and checked, the flow solved once, and
// both writers evaluate that one solution. The check must come before the solver, which relies on
// it. Any error ends the process at once with a message and status 1, so later steps can assume
// that earlier ones succeeded. The order of zones and wells in the input carries through to the
// columns and rows of the derivatives file.
struct Well {
  std::string name;
  double x = 0;
};

struct Problem {
  Aquifer aquifer;
  std::vector<Well> wells;
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "gwmodel: %s\n", message.c_str());
  std::exit(1);
}

// Accepts a word only if all of it converts to a finite number: "12abc" stops at the a, "1e999" is
// out of range, and "nan" converts but is not finite.
double number(const std::string& word, const std::string& where) {
  // strtod sets errno on a range error but does not clear it, so an old ERANGE would condemn a
  // good number.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
    fail(where + ": \"" + word + "\" is not a number");
  return value;
}

Problem read_problem(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot open input file " + path);
  Problem p;
  // The river stages are given above this elevation, so that a stage can be
  // a parameter of its own size rather than an elevation.
  double datum = 0.0;
  bool have_cells = false;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    std::vector<std::string> values;
    for (std::string w; words >> w;) values.push_back(w);
    const std::string where = path + " line " + std::to_string(n);
    Aquifer& a = p.aquifer;
    double* target = key == "datum"        ? &datum
                     : key == "length"     ? &a.length
                     : key == "thickness"  ? &a.thickness
                     : key == "width"      ? &a.width
                     : key == "head_left"  ? &a.head_left
                     : key == "head_right" ? &a.head_right
                     : key == "recharge"   ? &a.recharge
                                           : nullptr;
    const bool pair = key == "zone" || key == "well";
    if (target == nullptr && !pair && key != "cells")
      fail(where + ": unknown keyword \"" + key + "\"");
    const std::size_t wanted = pair ? 2 : 1;
    if (values.size() != wanted)
      fail(where + ": \"" + key + "\" takes " + std::to_string(wanted) + " value(s)");
    if (key == "zone") {
      a.zones.push_back({number(values[0], where), number(values[1], where)});
    } else if (key == "well") {
      p.wells.push_back({values[0], number(values[1], where)});
    } else if (key == "cells") {
      const double cells = number(values[0], where);
      if (cells != std::floor(cells) || cells < 1 || cells > 1e7)
        fail(where + ": cells must be a whole number from 1 to 10000000");
      a.cells = static_cast<int>(cells);
      have_cells = true;
    } else {
      *target = number(values[0], where);
    }
  }
  if (!have_cells) fail(path + ": no \"cells\" line");
  p.aquifer.head_left += datum;
  p.aquifer.head_right += datum;
  if (const char* why = gwmodel::check(p.aquifer); *why != '\0') fail(path + ": " + why);
  for (const Well& w : p.wells)
    if (w.x < 0 || w.x > p.aquifer.length)
      fail(path + ": well " + w.name + " lies outside the aquifer");
  return p;
}

FILE* create(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) fail("cannot create " + path);
  return f;
}

void close(FILE* f, const std::string& path) {
  // ferror catches an earlier failed write, and fclose reports a failure to flush what was still
  // buffered.
  if (std::ferror(f) != 0 || std::fclose(f) != 0) fail("cannot write " + path);
}

void write_results(const Problem& p, const gwmodel::Solution& s, const std::string& path) {
  const Aquifer& a = p.aquifer;
  // flow_at is positive towards increasing x, so the flow into the left river is its negative.
  // With flows of 0.55 at the left end and 1.05 at the right, the outflow is -0.55 + 1.05 = 0.5,
  // which equals a recharge of 0.0005 over 1000 m and a width of 1 m.
  const double to_left = -gwmodel::flow_at(a, s, 0);
  const double to_right = gwmodel::flow_at(a, s, a.length);
  FILE* f = create(path);
  std::fprintf(f, "gwmodel: steady confined flow between two rivers (%d cells, %zu zones)\n\n",
               a.cells, a.zones.size());
  std::fprintf(f, "HEADS\nwell            x (m)         head (m)\n");
  for (const Well& w : p.wells)
    std::fprintf(f, "%-12s %9.3f %20.12E\n", w.name.c_str(), w.x, gwmodel::head_at(a, s, w.x));
  std::fprintf(f, "\nFLOWS TO RIVERS (m3/d)\n");
  std::fprintf(f, "left      %20.12E\nright     %20.12E\n", to_left, to_right);
  std::fprintf(f, "\nMASS BALANCE (m3/d)\nrecharge  %20.12E\noutflow   %20.12E\n",
               a.recharge * a.length * a.width, to_left + to_right);
  close(f, path);
}

// One line per result in the order of the results file (the wells, then the
// flows to the left and the right river), one column per parameter: the
// zone conductivities in zone order, then the recharge.
void write_derivatives(const Problem& p, const gwmodel::Solution& s, const std::string& path) {
  const Aquifer& a = p.aquifer;
  const gwmodel::Derivatives d = gwmodel::differentiate(a, s);
  const int np = gwmodel::parameter_count(a);
  FILE* f = create(path);
  std::fprintf(f,
               "# rows: heads at %zu wells, flows to left and right river; columns: %zu zone"
               " conductivities, recharge\n",
               p.wells.size(), a.zones.size());
  // Calls the given function once per parameter and writes one line, with a blank between columns
  // but none in front.
  auto row = [&](auto derivative) {
    for (int k = 0; k < np; ++k) std::fprintf(f, "%s%20.12E", k == 0 ? "" : " ", derivative(k));
    std::fprintf(f, "\n");
  };
  for (const Well& w : p.wells)
    row([&](int k) { return gwmodel::head_derivative_at(a, s, d, k, w.x); });
  // Negated like the left flow in the results file, so that each derivative has the sign of the
  // value it belongs to.
  row([&](int k) { return -gwmodel::flow_derivative_at(a, s, d, k, 0); });
  row([&](int k) { return gwmodel::flow_derivative_at(a, s, d, k, a.length); });
  close(f, path);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Recognised only as the first argument; anywhere else it would be taken as a file name.
  const bool derivatives = !args.empty() && args.front() == "--derivatives";
  if (derivatives) args.erase(args.begin());
  if (args.size() > 3) fail("usage: gwmodel [--derivatives] [input [output [derivatives]]]");
  // Pads with empty names, so a missing argument and an empty one both select the default below.
  args.resize(3);
  const std::string input = args[0].empty() ? "aquifer.dat" : args[0];
  const std::string output = args[1].empty() ? "results.dat" : args[1];
  const std::string derivatives_file = args[2].empty() ? "derivs.dat" : args[2];
  // A failed run must not leave the results of an earlier run behind to be
  // read as if they were this run's.
  std::remove(output.c_str());
  if (derivatives) std::remove(derivatives_file.c_str());

  const Problem problem = read_problem(input);
  const gwmodel::Solution solution = gwmodel::solve(problem.aquifer);
  write_results(problem, solution, output);
  if (derivatives) write_derivatives(problem, solution, derivatives_file);
  return 0;
}
