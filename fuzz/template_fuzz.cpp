// Fuzz target of the template files: the check of every template and the
// writing of the model input files from them. The input is one template,
// or two separated by a line of "~~~~". When the check passes, the values
// are written; each model input file must then have one line for each
// template line after the header, none longer than its template line (a
// value never spills out of its parameter space).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "input/text_util.h"
#include "model/model_interface.h"
#include "model/template_writer.h"

namespace kalvorin::fuzz {
namespace {

const std::vector<std::string> kParameters = {"K1", "K2", "P"};

void check_model_input(const std::string& template_file, const std::string& model_input) {
  std::vector<std::string> lines = read_lines(template_file);
  std::vector<std::string> written = read_lines(model_input);
  require(!lines.empty() && written.size() == lines.size() - 1,
          "model input file without one line per template line");
  for (std::size_t i = 0; i < written.size(); ++i)
    require(written[i].size() <= trim_right(lines[i + 1]).size(),
            "model input line longer than its template line");
}

void run(const std::vector<std::string_view>& files) {
  ModelInterfaceTable& mio = model_interface();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0 && files[i].empty()) break;
    const std::string n = std::to_string(i + 1);
    write_input("model" + n + ".tpl", files[i]);
    mio.TEMPLATEFILE.push_back("model" + n + ".tpl");
    mio.MODINFILE.push_back("model" + n + ".in");
    mio.parameter_delimiter.push_back(' ');
  }
  const int npt = static_cast<int>(kParameters.size());
  std::vector<int> nw;
  int ifail = 0;
  MIO_INI_TEMPLATE(ifail, npt, kParameters, nw);
  if (ifail) return;
  MIO_INI_ALLOC(ifail, npt);
  if (ifail) return;
  std::vector<double> values = {123.456, -0.00123, 6.02e23};
  MIO_ADA_WRITEMODELINPUT(ifail, npt, kParameters, 0, nw, 0, values);
  if (ifail) return;
  for (int i = 0; i < mio.NMODIN(); ++i) check_model_input(mio.TEMPLATEFILE[i], mio.MODINFILE[i]);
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
