// Fuzz target of the instruction files and the extraction. The input holds
// an instruction file and its model output file, and optionally a second
// pair, separated by lines of "~~~~". Both passes over the instruction
// files run, then the extraction. Later extractions take their items from
// what the first one compiled, so they must find what a first extraction
// finds: again on the same output, and on the output of a "next model run"
// (every digit changed) compared with a fresh start on that output.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_settings.h"
#include "base/stop.h"
#include "fuzz_support.h"
#include "model/extraction.h"
#include "model/instruction_set.h"
#include "model/model_interface.h"

namespace kalvorin::fuzz {
namespace {

const std::vector<std::string> kObservations = {"A", "B", "H1"};
const int kNdep = static_cast<int>(kObservations.size());

// The description the target installs its files into; a fresh one for every
// store.
ModelInterfaceTable g_mio;

struct Extraction {
  int ifail = 0;
  std::vector<double> values = std::vector<double>(kNdep, -1.0);
  std::string error;
};

Extraction extract() {
  Extraction e;
  std::string instruction;
  RunContext& ctx = input_context();
  ctx.ERROR_TEXT.clear();
  ModelRunSetup setup;
  setup.observation_names = kObservations;
  setup.read_category = {true};
  setup.extraction_unit = IOUT;
  e.ifail = MIO_EXT(ctx, g_mio, setup, e.values, instruction);
  e.error = ctx.ERROR_TEXT;
  return e;
}

bool same(const Extraction& a, const Extraction& b) {
  return a.ifail == b.ifail && a.error == b.error &&
         (a.ifail != 0 ||
          std::memcmp(a.values.data(), b.values.data(), kNdep * sizeof(double)) == 0);
}

// The same text with every digit changed, as a later model run writes it.
std::string next_run(std::string_view output) {
  std::string text(output);
  for (char& c : text)
    if (c >= '0' && c <= '9') c = static_cast<char>('0' + ((c - '0') * 7 + 3) % 10);
  return text;
}

// Lists the pairs of files (written already) and stores the instruction set.
bool store(std::size_t pairs) {
  g_mio = ModelInterfaceTable{};
  std::vector<std::string> instructions, outputs, categories;
  for (std::size_t pair = 1; pair <= pairs; ++pair) {
    instructions.push_back("model" + std::to_string(pair) + ".ins");
    outputs.push_back("model" + std::to_string(pair) + ".out");
    categories.push_back("OBS");
  }
  if (!install_model_output_files(g_mio, outputs, instructions, categories)) return false;
  int ifail = 0;
  MIO_INI_INSTRUCT1(fuzz::input_context(), g_mio, ifail);
  if (ifail == 0) MIO_INI_INSTRUCTALLOC(fuzz::input_context(), g_mio, kNdep, ifail);
  if (ifail == 0) MIO_INI_INSTRUCTSTORE(fuzz::input_context(), g_mio, ifail, 1, {"OBS"});
  return ifail == 0;
}

void write_outputs(const std::vector<std::string_view>& files, std::size_t pairs, bool later) {
  for (std::size_t pair = 1; pair <= pairs; ++pair) {
    std::string_view output = files[2 * pair - 1];
    write_input("model" + std::to_string(pair) + ".out", later ? next_run(output) : output);
  }
}

void run(const std::vector<std::string_view>& files) {
  const std::size_t pairs = files[2].empty() ? 1 : 2;
  for (std::size_t pair = 1; pair <= pairs; ++pair)
    write_input("model" + std::to_string(pair) + ".ins", files[2 * pair - 2]);
  write_outputs(files, pairs, false);
  if (!store(pairs)) return;
  const Extraction first = extract();
  if (first.ifail) return;
  require(same(extract(), first), "a second extraction differs from the first");

  write_outputs(files, pairs, true);
  const Extraction cached = extract();
  start_input();
  if (!store(pairs)) return;
  require(same(cached, extract()),
          "an extraction from the compiled items differs from a fresh one");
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
