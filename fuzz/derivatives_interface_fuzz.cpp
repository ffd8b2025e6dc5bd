// Fuzz target of the derivatives interface file. The input is the file; it
// is read at start-up for three parameters, all adjustable, and three
// observations. When it is accepted, what was kept must agree with it: a
// map entry for every name, each pointing at the parameter or observation
// of that name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_settings.h"
#include "fuzz_support.h"
#include "input/words.h"
#include "sensitivity/derivatives_interface.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin::fuzz {
namespace {

const std::vector<std::string> kParameters = {"K1", "K2", "P"};
const std::vector<std::string> kObservations = {"A", "B", "H1"};
const std::vector<int> kAdjustable = {1, 2, 3};
// One parameter of each method; those of method 0 must be listed.
const std::vector<int> kMethods = {0, 1, 2};

void check_map(const std::vector<std::string>& names, const std::vector<int>& map,
               const std::vector<std::string>& targets, const char* what) {
  require(map.size() == names.size(), what);
  for (std::size_t i = 0; i < names.size(); ++i) {
    require(map[i] >= 1 && map[i] <= static_cast<int>(targets.size()), what);
    require(UTL_SAMENAME(names[i], targets[map[i] - 1]), what);
  }
}

void run() {
  const std::vector<double> no_values;
  const std::vector<bool> no_flags;
  const std::vector<int> no_ints;
  const SensitivityProblem problem{.parameter_names = kParameters,
                                   .values = no_values,
                                   .adjustable = no_flags,
                                   .ln = no_ints,
                                   .bscal = no_values,
                                   .isenmethod = kMethods,
                                   .template_width = no_ints,
                                   .iptr = kAdjustable,
                                   .increments = no_values,
                                   .dependent_names = kObservations};
  SensitivityState state;
  if (SEN_INI(fuzz::input_context(), state, "interface.txt", IOUT, problem) != 0) return;
  const DerivativesInterface& di = state.interface;
  require(di.nskip >= 0, "a negative NSKIP was accepted");
  require(di.ndep == static_cast<int>(kObservations.size()), "another NDEP was accepted");
  require(di.orientation == "ROW/DEP" || di.orientation == "ROW/PAR",
          "another orientation was accepted");
  require(static_cast<int>(di.parameter_names.size()) == di.npar && di.npar >= 1,
          "not as many parameter names as declared");
  require(static_cast<int>(di.dependent_names.size()) == di.ndep,
          "not as many dependent names as declared");
  check_map(di.parameter_names, di.parameter_map, kParameters, "parameter map is wrong");
  check_map(di.dependent_names, di.dependent_map, kObservations, "dependent map is wrong");
}

}  // namespace
}  // namespace kalvorin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kalvorin;
  fuzz::start_input();
  fuzz::write_input("interface.txt", {reinterpret_cast<const char*>(data), size});
  fuzz::run_reader(fuzz::run);
  return 0;
}
