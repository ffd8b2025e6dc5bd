// Fuzz target of the template files: the check of every template and the
// writing of the model input files from them. The input is one template,
// or two separated by a line of "~~~~". When the check passes, the values
// are written; each model input file must then have one line for each
// template line after the header, none longer than its template line (a
// value never spills out of its parameter space). A second writing, with
// other values, must give what a fresh start writes with those values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "base/text_util.h"
#include "fuzz_support.h"
#include "model/model_interface.h"
#include "model/template_writer.h"

namespace kalvorin::fuzz {
namespace {

const std::vector<std::string> kParameters = {"K1", "K2", "P"};

// The description the templates are installed into; a fresh one for every
// check.
ModelInterfaceTable g_mio;

void check_model_input(const std::string& template_file, const std::string& model_input) {
  std::vector<std::string> lines = read_lines(template_file);
  std::vector<std::string> written = read_lines(model_input);
  require(!lines.empty() && written.size() == lines.size() - 1,
          "model input file without one line per template line");
  for (std::size_t i = 0; i < written.size(); ++i)
    require(written[i].size() <= trim_right(lines[i + 1]).size(),
            "model input line longer than its template line");
}

// Lists the templates (written already) and checks them.
bool check_templates(std::size_t templates, std::vector<int>& nw) {
  g_mio = ModelInterfaceTable{};
  std::vector<std::string> template_files, model_inputs;
  for (std::size_t i = 1; i <= templates; ++i) {
    template_files.push_back("model" + std::to_string(i) + ".tpl");
    model_inputs.push_back("model" + std::to_string(i) + ".in");
  }
  if (!install_model_input_files(g_mio, model_inputs, template_files)) return false;
  int ifail = 0;
  MIO_INI_TEMPLATE(fuzz::input_context(), g_mio, ifail, static_cast<int>(kParameters.size()),
                   kParameters, nw);
  if (ifail == 0) {
    MIO_INI_ALLOC(fuzz::input_context(), g_mio, ifail, static_cast<int>(kParameters.size()));
  }
  return ifail == 0;
}

// Writes VALUES into the model input files; their contents, or nothing
// when the writing failed.
std::vector<std::vector<std::string>> write_values(const std::vector<int>& nw,
                                                   std::vector<double>& values) {
  ModelRunSetup setup;
  setup.parameter_names = kParameters;
  setup.widths = nw;
  if (MIO_ADA_WRITEMODELINPUT(fuzz::input_context(), g_mio, setup, values) != 0) return {};
  const ModelInterfaceTable& mio = g_mio;
  std::vector<std::vector<std::string>> files;
  for (int i = 0; i < mio.NMODIN(); ++i) files.push_back(read_lines(mio.MODINFILE[i]));
  return files;
}

void run(const std::vector<std::string_view>& files) {
  const std::size_t templates = files[1].empty() ? 1 : 2;
  for (std::size_t i = 1; i <= templates; ++i)
    write_input("model" + std::to_string(i) + ".tpl", files[i - 1]);
  std::vector<int> nw;
  if (!check_templates(templates, nw)) return;
  std::vector<double> values = {123.456, -0.00123, 6.02e23};
  if (write_values(nw, values).empty()) return;
  const ModelInterfaceTable& mio = g_mio;
  for (int i = 0; i < mio.NMODIN(); ++i) check_model_input(mio.TEMPLATEFILE[i], mio.MODINFILE[i]);

  const std::vector<double> later = {-7.5e-5, 42.0, 1.0};
  std::vector<double> again = later;
  const std::vector<std::vector<std::string>> second = write_values(nw, again);
  start_input();
  std::vector<int> fresh_nw;
  require(check_templates(templates, fresh_nw) && fresh_nw == nw,
          "a fresh check of the same templates differs");
  std::vector<double> fresh = later;
  require(write_values(fresh_nw, fresh) == second && fresh == again,
          "a second writing differs from a fresh one");
}

}  // namespace
}  // namespace kalvorin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kalvorin;
  fuzz::start_input();
  std::vector<std::string_view> files =
      fuzz::split_files({reinterpret_cast<const char*>(data), size}, 2);
  fuzz::run_reader([&] { fuzz::run(files); });
  return 0;
}
