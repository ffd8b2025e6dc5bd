// A small program the platform tests run as a command: writes its
// arguments from the third on, one per line, into the file named by the
// first, and exits with the status given by the second; a negative second
// argument names a signal that the probe raises against itself instead.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 101;
  for (int i = 3; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fclose(out);
  const int status = std::atoi(argv[2]);
  if (status < 0) {
    std::signal(-status, SIG_DFL);
    std::raise(-status);
  }
  return status;
}
