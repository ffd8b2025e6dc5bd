// The limit of any tool on a case of the whole-run benchmark: what the same
// runs cost with nothing but what they cannot do without. Per run it writes
// the model input file (its bytes made beforehand), starts the model through
// `/bin/sh -c` as kalvorin does and waits for it, and reads the model output
// file whole (no parsing); at the end it writes as many bytes as the
// layouts of the main output file and the "_su" file hold (the sizes of
// KALVORIN.out and case._su that a kalvorin run left in DIR).
//
//   bench_limit DIR N M [REPEATS]
//
// Run 0 is unperturbed, run k perturbs parameter k by 1 per cent, as in the
// case. Prints the median of REPEATS (default 1) of the whole and of its
// four parts, in seconds: "limit model input output layouts".
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "bench_limit: %s\n", message.c_str());
  std::exit(1);
}

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string parameter_name(long i) {
  char name[24];
  std::snprintf(name, sizeof name, "p%04ld", i + 1);
  return name;
}

// The model input file of run RUN: the case's template with each value in
// its 16-character space.
std::string model_input(long n, long run) {
  std::string text;
  char line[64];
  for (long i = 0; i < n; ++i) {
    double value = 1.0 + 0.01 * static_cast<double>(i);
    if (run == i + 1) value *= 1.01;
    std::snprintf(line, sizeof line, "%s %16.9g\n", parameter_name(i).c_str(), value);
    text += line;
  }
  return text;
}

// Written over in place and cut to its length, the cheapest way on ext4.
void write_file(const std::string& path, const char* data, std::size_t size) {
  const auto length = static_cast<off_t>(size);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0) fail("cannot create " + path);
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) fail("cannot write " + path);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  if (::ftruncate(fd, length) != 0) fail("cannot write " + path);
  ::close(fd);
}

std::size_t read_file(const std::string& path, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) fail("cannot open " + path);
  std::size_t total = 0;
  for (;;) {
    if (buffer.size() < total + (1 << 20)) buffer.resize(total + (1 << 20));
    const ssize_t n = ::read(fd, buffer.data() + total, buffer.size() - total);
    if (n < 0) fail("cannot read " + path);
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return total;
}

void run_through_shell(const std::string& command) {
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    fail("cannot start /bin/sh");
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail("the model failed: " + command);
  }
}

std::size_t file_size(const std::string& path) {
  struct stat s {};
  if (::stat(path.c_str(), &s) != 0) fail("no " + path + " (run kalvorin in the case first)");
  return static_cast<std::size_t>(s.st_size);
}

// Writes SIZE bytes of lines to PATH in blocks of 1 MiB.
void write_bytes(const std::string& path, std::size_t size) {
  std::string block(1 << 20, ' ');
  for (std::size_t i = 99; i < block.size(); i += 100) block[i] = '\n';
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fail("cannot create " + path);
  while (size > 0) {
    const std::size_t chunk = std::min(size, block.size());
    if (::write(fd, block.data(), chunk) != static_cast<ssize_t>(chunk)) fail("cannot write " + path);
    size -= chunk;
  }
  ::close(fd);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) fail("usage: bench_limit DIR N M [REPEATS]");
  if (::chdir(argv[1]) != 0) fail(std::string("cannot enter ") + argv[1]);
  const long n = std::strtol(argv[2], nullptr, 10);
  const long m = std::strtol(argv[3], nullptr, 10);
  const long repeats = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 1;
  if (n < 1 || m < 1 || repeats < 1) fail("N, M and REPEATS must be positive");
  const std::size_t main_bytes = file_size("KALVORIN.out");
  const std::size_t su_bytes = file_size("case._su");

  std::vector<std::string> inputs;
  for (long run = 0; run <= n; ++run) inputs.push_back(model_input(n, run));
  const std::string command = "./bench_linear_model " + std::to_string(m);
  std::vector<char> buffer;

  std::vector<double> whole, model, input, output, layouts;
  for (long r = 0; r < repeats; ++r) {
    double t_model = 0, t_input = 0, t_output = 0;
    const Clock::time_point start = Clock::now();
    for (long run = 0; run <= n; ++run) {
      Clock::time_point t = Clock::now();
      write_file("model.in", inputs[run].data(), inputs[run].size());
      t_input += seconds(t);
      t = Clock::now();
      run_through_shell(command);
      t_model += seconds(t);
      t = Clock::now();
      if (read_file("model.out", buffer) == 0) fail("model.out is empty");
      t_output += seconds(t);
    }
    const Clock::time_point t = Clock::now();
    write_bytes("limit.out", main_bytes);
    write_bytes("limit._su", su_bytes);
    layouts.push_back(seconds(t));
    whole.push_back(seconds(start));
    model.push_back(t_model);
    input.push_back(t_input);
    output.push_back(t_output);
  }
  ::unlink("limit.out");
  ::unlink("limit._su");
  std::printf("%.3f %.3f %.4f %.4f %.4f\n", median(whole), median(model), median(input),
              median(output), median(layouts));
  return 0;
}
