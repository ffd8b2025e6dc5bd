// The trivial model of the whole-run benchmark: reads N parameter values,
// one per line as the second word, and writes M simulated values, one per
// line. Value j is
//   p[j mod N] * (1 + j mod 7) + 0.5 * p[(31 j + 7) mod N]   (j from 0),
// so that its cost is small beside any real model and its sensitivities are
// known exactly.
//
//   bench_linear_model M [input [output]]      (model.in, model.out)
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "bench_linear_model: %s\n", message.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) fail("usage: bench_linear_model M [input [output]]");
  const long m = std::strtol(argv[1], nullptr, 10);
  if (m < 1) fail("M must be a positive number");
  const std::string input = argc > 2 ? argv[2] : "model.in";
  const std::string output = argc > 3 ? argv[3] : "model.out";

  std::ifstream in(input);
  if (!in) fail("cannot open " + input);
  std::vector<double> p;
  std::string line, name, value;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    if (!(words >> name >> value)) continue;
    double v = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (error != std::errc() || end != value.data() + value.size())
      fail(input + ": \"" + value + "\" is not a number");
    p.push_back(v);
  }
  if (p.empty()) fail(input + " holds no values");

  const long n = static_cast<long>(p.size());
  // The shortest text that reads back as the same double: exact, and
  // cheaper than any printf conversion.
  std::string text(static_cast<std::size_t>(m) * 32, ' ');
  char* at = text.data();
  for (long j = 0; j < m; ++j) {
    const double y = p[j % n] * static_cast<double>(1 + j % 7) + 0.5 * p[(31 * j + 7) % n];
    at = std::to_chars(at, at + 31, y).ptr;
    *at++ = '\n';
  }
  text.resize(static_cast<std::size_t>(at - text.data()));
  std::FILE* out = std::fopen(output.c_str(), "w");
  if (out == nullptr) fail("cannot create " + output);
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0)
    fail("cannot write " + output);
  return 0;
}
