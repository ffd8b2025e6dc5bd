// Fuzz target of the instruction files and the extraction. The input holds
// an instruction file and its model output file, and optionally a second
// pair, separated by lines of "~~~~". Both passes over the instruction
// files run, then the extraction twice: the second run takes its items from
// what the first compiled, and must find the same values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_settings.h"
#include "fuzz_support.h"
#include "model/extraction.h"
#include "model/instruction_set.h"
#include "model/model_interface.h"

namespace kalvorin::fuzz {
namespace {

const std::vector<std::string> kObservations = {"A", "B", "H1"};

bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

void run(const std::vector<std::string_view>& files) {
  ModelInterfaceTable& mio = model_interface();
  for (std::size_t pair = 0; pair < 2; ++pair) {
    if (pair > 0 && files[2 * pair].empty()) break;
    const std::string n = std::to_string(pair + 1);
    write_input("model" + n + ".ins", files[2 * pair]);
    write_input("model" + n + ".out", files[2 * pair + 1]);
    mio.INSTRUCTIONFILE.push_back("model" + n + ".ins");
    mio.MODOUTFILE.push_back("model" + n + ".out");
    mio.CATEGORY.push_back("OBS");
  }
  const int ndep = static_cast<int>(kObservations.size());
  int ifail = 0;
  MIO_INI_INSTRUCT1(ifail);
  if (ifail) return;
  MIO_INI_INSTRUCTALLOC(ndep, ifail);
  if (ifail) return;
  MIO_INI_INSTRUCTSTORE(ifail, 1, {"OBS"});
  if (ifail) return;

  std::vector<double> first(ndep, -1.0), second(ndep, -2.0);
  std::string instruction;
  MIO_EXT(ifail, IOUT, 1, ndep, kObservations, {true}, first, instruction);
  if (ifail) return;
  MIO_EXT(ifail, IOUT, 1, ndep, kObservations, {true}, second, instruction);
  require(ifail == 0, "the second extraction failed where the first succeeded");
  require(same_values(first, second), "the second extraction found other values");
}

}  // namespace
}  // namespace kalvorin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kalvorin;
  fuzz::start_input();
  std::vector<std::string_view> files =
      fuzz::split_files({reinterpret_cast<const char*>(data), size}, 4);
  fuzz::run_reader([&] { fuzz::run(files); });
  return 0;
}
