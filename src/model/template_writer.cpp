// Template checking and the writing of model input files.
#include "model/template_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/line_reads.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/number_writer.h"
#include "input/words.h"
#include "model/model_interface.h"
#include "model/name_search.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

constexpr std::size_t kNameLength = 12;
const char* const kInitHeader = "Error in subroutine MIO_INI_TEMPLATE: ";
const char* const kWriteHeader = "Error writing parameters to model input file(s): ";
// Bytes of model input text gathered before each write.
constexpr std::size_t kWriteBlock = 1 << 20;

// One parameter space: 0-based positions of its two delimiters.
struct Space {
  std::size_t open = 0;
  std::size_t close = 0;
};

// What the writer puts into the spaces of one parameter, beside the name
// (upper case) those spaces hold. One cache line each: spaces cite their
// parameters in any order, and a space should cost one memory access.
struct alignas(64) SpaceFill {
  // Lengths of a width the compiler cannot bound, so that copies of the text
  // go to the library's memcpy, which is quicker on short texts than the
  // inline string move the compiler makes for lengths it knows are small.
  std::size_t name_length = 0;
  std::size_t text_length = 0;
  char name[kNameLength];
  char text[kParameterTextLength];

  std::string_view text_view() const { return {text, text_length}; }
  // NAME, in any case, is this parameter's.
  bool holds(std::string_view written) const {
    if (written.size() != name_length) return false;
    for (std::size_t i = 0; i < written.size(); ++i) {
      char c = written[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != name[i]) return false;
    }
    return true;
  }
};

// The names that the spaces hold: upper case, without trailing blanks.
std::vector<std::string> space_names(int npt, const std::vector<std::string>& apar) {
  std::vector<std::string> names(static_cast<std::size_t>(npt));
  for (int k = 0; k < npt; ++k) names[k] = to_upper(trim_right(apar[k]));
  return names;
}

// The fills of the NPT parameters named UPPER (as space_names gives them)
// with their value texts TEXTS.
std::vector<SpaceFill> space_fills(int npt, const std::vector<std::string>& upper,
                                   const std::vector<std::string>& texts) {
  std::vector<SpaceFill> fills(static_cast<std::size_t>(npt));
  for (int k = 0; k < npt; ++k) {
    const std::string& name = upper[k];
    const std::string_view text = trim_right_view(texts[k]);
    SpaceFill& fill = fills[k];
    // A name longer than a space can hold is never met in a space.
    fill.name_length = std::min(name.size(), kNameLength + 1);
    std::memcpy(fill.name, name.data(), std::min(name.size(), kNameLength));
    fill.text_length = std::min(text.size(), kParameterTextLength);
    std::memcpy(fill.text, text.data(), fill.text_length);
  }
  return fills;
}

// The parameter names, indexed for search on first use: the writer needs
// them only for a space that names another parameter than when checked.
class ParameterNames {
 public:
  ParameterNames(int npt, const std::vector<std::string>& apar) : npt_(npt), apar_(apar) {}

  const NameSearch& search() {
    if (!search_) search_.emplace(std::vector<std::string>(apar_.begin(), apar_.begin() + npt_));
    return *search_;
  }

 private:
  int npt_;
  const std::vector<std::string>& apar_;
  std::optional<NameSearch> search_;
};

// Scans the template lines of one file for parameter spaces, with the
// messages shared by the check and the writer.
class SpaceScanner {
 public:
  // EXPECTED, when given, holds the parameter found for each space when the
  // template was checked, and FILLS the parameters' names to confirm it.
  SpaceScanner(RunContext& ctx, char delimiter, ParameterNames& names, const std::string& file,
               const std::vector<int>* expected = nullptr,
               const std::vector<SpaceFill>* fills = nullptr)
      : ctx_(ctx),
        delimiter_(delimiter),
        names_(names),
        file_(file),
        expected_(expected),
        fills_(fills) {}

  // Calls `on_space(space, parameter index)` for each space of LINE (line
  // number N); false with ERROR_TEXT set on a malformed space.
  template <typename OnSpace>
  bool scan(std::string_view line, long n, OnSpace&& on_space) {
    const std::size_t length = trim_right_view(line).size();
    const char* data = line.data();
    std::size_t p = 0;
    while (p < length) {
      const void* a_ptr = std::memchr(data + p, delimiter_, length - p);
      if (!a_ptr) break;
      std::size_t a = static_cast<const char*>(a_ptr) - data;
      const void* b_ptr = std::memchr(data + a + 1, delimiter_, length - a - 1);
      if (!b_ptr)
        return fail("Unbalanced parameter delimiters at line " + number(n) + " of template file " +
                    shown_file_name(file_) + ".");
      std::size_t b = static_cast<const char*>(b_ptr) - data;
      if (b - a < 2)
        return fail("Parameter space less than three characters wide at line " + number(n) +
                    " of file " + shown_file_name(file_) + ".");
      std::string_view inside = line.substr(a + 1, b - a - 1);
      std::size_t first = inside.find_first_not_of(' ');
      if (first == std::string_view::npos)
        return fail("Blank parameter space at line " + number(n) + " of file " +
                    shown_file_name(file_) + ".");
      // Cut to the name length first: blanks before the cut do not count.
      std::string_view name = trim_right_view(inside.substr(first, kNameLength));
      int index = -1;
      if (expected_ && spaces_ + kLookAhead < expected_->size())
        __builtin_prefetch(&(*fills_)[(*expected_)[spaces_ + kLookAhead]]);
      if (expected_ && spaces_ < expected_->size() &&
          (*fills_)[(*expected_)[spaces_]].holds(name)) {
        index = hint_ = (*expected_)[spaces_];
      } else {
        const std::string upper = to_upper(name);
        index = names_.search().find(upper, hint_);
        if (index < 0)
          return fail("Parameter \"" + upper + "\" cited on line " + number(n) +
                      " of template file " + shown_file_name(file_) +
                      " has not been supplied with a value.");
      }
      ++spaces_;
      on_space(Space{a, b}, index);
      p = b + 1;
    }
    return true;
  }

 private:
  static std::string number(long n) { return std::to_string(n); }
  bool fail(const std::string& message) {
    set_error_text(ctx_, message);
    return false;
  }

  RunContext& ctx_;
  char delimiter_;
  ParameterNames& names_;
  const std::string& file_;
  const std::vector<int>* expected_;
  const std::vector<SpaceFill>* fills_;
  // Spaces ahead whose parameters are fetched into the cache while this one
  // is filled.
  static constexpr std::size_t kLookAhead = 16;
  std::size_t spaces_ = 0;  // spaces met so far in the file
  int hint_ = 0;
};

// Opens FILE for reading on a free unit; the unit, or -1.
int open_for_reading(RunContext& ctx, const std::string& file) {
  int unit = UTL_NEXTUNIT(ctx);
  if (ctx.units.open(unit, trim_right(file), FileStatus::kOld, FileAction::kRead) != 0) return -1;
  return unit;
}

// Checks one template and lowers the widths of the parameters it cites.
bool check_template(RunContext& ctx, ModelInterfaceTable& mio, int i, ParameterNames& names,
                    std::vector<int>& nw) {
  const std::string& file = mio.TEMPLATEFILE[i];
  int unit = open_for_reading(ctx, file);
  if (unit < 0) {
    set_error_text(ctx, "Cannot open template file " + shown_file_name(file) + ".");
    return false;
  }
  std::string_view line;
  ReadStatus status = kalvorin::read_line_view(ctx, unit, line, kModelLineLength);
  if (status == ReadStatus::kError) {
    set_error_text(ctx, "Unable to read template file " + shown_file_name(file) + ".");
    ctx.units.close(unit);
    return false;
  }
  if (status == ReadStatus::kEnd || line.size() < 5 || to_lower(line.substr(0, 3)) != "vtf" ||
      line[4] == ' ') {
    set_error_text(ctx, "\"vtf\" header expected on first line of template file " +
                            shown_file_name(file) + ".");
    ctx.units.close(unit);
    return false;
  }
  mio.parameter_delimiter[i] = line[4];
  std::vector<int>& found = mio.template_space_parameters[i];
  found.clear();
  SpaceScanner scanner(ctx, line[4], names, file);
  for (long n = 2;; ++n) {
    status = kalvorin::read_line_view(ctx, unit, line, kModelLineLength);
    if (status == ReadStatus::kEnd) break;
    bool ok = status == ReadStatus::kOk;
    if (!ok) set_error_text(ctx, "Unable to read template file " + shown_file_name(file) + ".");
    ok = ok && scanner.scan(line, n, [&](const Space& space, int index) {
      found.push_back(index);
      nw[index] = std::min<int>(nw[index], static_cast<int>(space.close - space.open + 1));
    });
    if (!ok) {
      ctx.units.close(unit);
      return false;
    }
  }
  ctx.units.close(unit);
  return true;
}

// Both names of model input file I are given.
bool names_installed(RunContext& ctx, const ModelInterfaceTable& mio, int i) {
  if (is_blank(mio.TEMPLATEFILE[i])) {
    set_error_text(
        ctx, std::string(kInitHeader) + "names have not been installed for all template files.");
    return false;
  }
  if (is_blank(mio.MODINFILE[i])) {
    set_error_text(
        ctx, std::string(kInitHeader) + "names have not been installed for all model input files.");
    return false;
  }
  return true;
}

// The resolved path of an existing FILE (links followed), or empty.
std::string resolved_path(RunContext& ctx, const std::string& file) {
  return ctx.env().resolved_path(trim_right(file));
}

// No model input file is one of the templates or instruction files, or a
// file the run has read or writes, which the first model run would
// otherwise overwrite. Paths are compared once
// resolved, through one table, so many files cost no pairwise checks.
bool model_inputs_spare_interface_files(RunContext& ctx, const ModelInterfaceTable& mio) {
  std::unordered_map<std::string, std::pair<const std::string*, const char*>> interface_files;
  auto add = [&](const std::vector<std::string>& files, const char* kind) {
    for (const std::string& file : files) {
      std::string path = resolved_path(ctx, file);
      if (!path.empty()) interface_files.emplace(std::move(path), std::make_pair(&file, kind));
    }
  };
  add(mio.TEMPLATEFILE, "template");
  add(mio.INSTRUCTIONFILE, "instruction");
  for (const std::string& modin : mio.MODINFILE) {
    auto found = interface_files.find(resolved_path(ctx, modin));
    if (found != interface_files.end()) {
      set_error_text(ctx, std::string(kInitHeader) + "model input file " + shown_file_name(modin) +
                              " is the same file as " + found->second.second + " file " +
                              shown_file_name(*found->second.first) + ".");
      return false;
    }
    // Nor one of the other files the run has opened so far: the main input
    // and output files, the files of FILES blocks, TABLE data files and the
    // matrix files.
    if (const std::string* opened = ctx.units.file_opened_before(trim_right(modin))) {
      set_error_text(ctx, std::string(kInitHeader) + "model input file " + shown_file_name(modin) +
                              " is the same file as " + shown_file_name(*opened) +
                              ", which this run reads or writes.");
      return false;
    }
  }
  return true;
}

// Writes model input file I from its template with the parameters' FILLS.
bool write_model_input(RunContext& ctx, const ModelInterfaceTable& mio, int i,
                       ParameterNames& names, const std::vector<SpaceFill>& fills) {
  const std::string& tpl = mio.TEMPLATEFILE[i];
  const std::string& modin = mio.MODINFILE[i];
  int in_unit = open_for_reading(ctx, tpl);
  if (in_unit < 0) {
    set_error_text(
        ctx, std::string(kWriteHeader) + "cannot open template file " + shown_file_name(tpl) + ".");
    return false;
  }
  const std::string modin_name = trim_right(modin);
  // Replacing a file that is open here (the template itself, most likely)
  // would destroy it.
  int out_unit = UTL_NEXTUNIT(ctx);
  if (ctx.units.holding_file(modin_name) >= 0 ||
      ctx.units.open(out_unit, modin_name,
                     mio.fresh_input_files ? FileStatus::kFresh : FileStatus::kOverwrite,
                     FileAction::kWrite) != 0) {
    set_error_text(ctx, std::string(kWriteHeader) + "cannot open model input file " +
                            shown_file_name(modin) +
                            " to write updated parameter values prior to running model.");
    ctx.units.close(in_unit);
    return false;
  }
  auto finish = [&](bool ok) {
    ctx.units.close(in_unit);
    ctx.units.close(out_unit);
    return ok;
  };
  auto cannot_write = [&] {
    set_error_text(ctx, std::string(kWriteHeader) + "cannot write to model input file " +
                            shown_file_name(modin) + ".");
    return false;
  };
  std::string_view line;
  if (kalvorin::read_line_view(ctx, in_unit, line, kModelLineLength) != ReadStatus::kOk) {
    set_error_text(ctx, "Unable to read template file " + shown_file_name(tpl) + ".");
    return finish(false);
  }
  const std::vector<int>* expected = i < static_cast<int>(mio.template_space_parameters.size())
                                         ? &mio.template_space_parameters[i]
                                         : nullptr;
  SpaceScanner scanner(ctx, mio.parameter_delimiter[i], names, tpl, expected, &fills);
  // Lines are gathered into one block of text per write. A line comes out
  // as long as it went in: each space is overwritten in place.
  std::unique_ptr<char[]> block(new char[kWriteBlock + kModelLineLength + 1]);
  std::size_t used = 0;
  for (long n = 2;; ++n) {
    ReadStatus status = kalvorin::read_line_view(ctx, in_unit, line, kModelLineLength);
    if (status == ReadStatus::kEnd) break;
    if (status == ReadStatus::kError) {
      set_error_text(ctx, "Unable to read template file " + shown_file_name(tpl) + ".");
      return finish(false);
    }
    line = trim_right_view(line);
    char* out = block.get() + used;
    std::memcpy(out, line.data(), line.size());
    bool fits = true;
    bool ok = scanner.scan(line, n, [&](const Space& space, int index) {
      const std::string_view text = fills[index].text_view();
      const std::size_t width = space.close - space.open + 1;
      if (!fits || text.size() > width) {
        fits = false;
        return;
      }
      // The text goes right-aligned over the whole space, delimiters included.
      std::memset(out + space.open, ' ', width - text.size());
      std::memcpy(out + space.close + 1 - text.size(), text.data(), text.size());
    });
    if (!fits) {
      // Only a template changed since it was checked can get here.
      set_error_text(ctx, std::string(kWriteHeader) + "a parameter space on line " +
                              std::to_string(n) + " of template file " + shown_file_name(tpl) +
                              " is narrower than when the template was checked.");
      return finish(false);
    }
    if (!ok) return finish(false);
    // A blank text in the last space leaves blanks the line must not end in.
    std::size_t length = line.size();
    while (length > 0 && out[length - 1] == ' ') --length;
    out[length] = '\n';
    used += length + 1;
    if (used >= kWriteBlock) {
      if (!ctx.units.write_text(out_unit, std::string_view(block.get(), used))) {
        cannot_write();
        return finish(false);
      }
      used = 0;
    }
  }
  ctx.units.close(in_unit);
  // Buffered lines reach the file only on closing; a file that is not
  // complete would feed the model garbage.
  const bool written = ctx.units.write_text(out_unit, std::string_view(block.get(), used));
  if (!ctx.units.close(out_unit) || !written) return cannot_write();
  return true;
}

}  // namespace

std::string value_text_error(int status, const std::string& parameter) {
  const std::string name = trim_right(parameter);
  if (status == 1 || status == 2)
    return std::string(kWriteHeader) + "exponent of parameter \"" + name +
           "\" is too large or too small for " + (status == 1 ? "single" : "double") +
           " precision protocol.";
  if (status == 3)
    return std::string(kWriteHeader) + "field width of parameter \"" + name +
           "\" on at least one template file is too small to represent current parameter "
           "value. The number is too large to fit, or too small to be represented with any "
           "precision.";
  return "Internal error condition has arisen while attempting to write current value of "
         "parameter \"" +
         name + "\" to model output file.";
}

void MIO_INI_TEMPLATE(RunContext& ctx, ModelInterfaceTable& mio, int& ifail, int npt,
                      const std::vector<std::string>& apar, std::vector<int>& nw) {
  ifail = 0;
  if (npt < 1) {
    set_error_text(ctx, std::string(kInitHeader) + "value supplied for NPT is zero or negative.");
    ifail = 1;
    return;
  }
  nw.assign(static_cast<std::size_t>(npt), kNoTemplateWidth);
  mio.parameter_delimiter.assign(mio.MODINFILE.size(), ' ');
  mio.template_space_parameters.assign(mio.MODINFILE.size(), {});
  mio.template_parameter_names = space_names(npt, apar);
  ParameterNames names(npt, apar);
  for (int i = 0; i < mio.NMODIN(); ++i) {
    if (!names_installed(ctx, mio, i) || !check_template(ctx, mio, i, names, nw)) {
      ifail = 1;
      return;
    }
  }
  if (!model_inputs_spare_interface_files(ctx, mio)) ifail = 1;
}

bool write_value_texts(RunContext& ctx, const ValueTextSettings& settings,
                       const std::vector<int>& nw, const std::vector<std::string>& names,
                       std::vector<double>& values, std::vector<std::string>& texts) {
  const std::size_t n = values.size();
  if (texts.size() < n) texts.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    double tval = 0.0;
    const int status = UTL_WRTSIG(
        ctx, values[k], {nw[k], settings.double_protocol, settings.nopoint, settings.text_length},
        texts[k], tval);
    if (status == 0) {
      values[k] = tval;
      continue;
    }
    set_error_text(ctx, value_text_error(status, names[k]));
    return false;
  }
  return true;
}

int MIO_ADA_WRITEMODELINPUT(RunContext& ctx, ModelInterfaceTable& mio, const ModelRunSetup& setup,
                            std::vector<double>& pval) {
  const std::vector<std::string>& apar = setup.parameter_names;
  const ValueTextSettings settings{setup.nopoint, setup.double_protocol,
                                   static_cast<int>(kParameterTextLength)};
  if (!write_value_texts(ctx, settings, setup.widths, apar, pval, mio.parameter_value_text)) {
    return 1;
  }
  const int npt = static_cast<int>(pval.size());
  ParameterNames names(npt, apar);
  // The names of the check: the spaces' parameter numbers are the check's too.
  const bool checked = mio.template_parameter_names.size() == static_cast<std::size_t>(npt);
  std::vector<std::string> own_names;
  if (!checked) own_names = space_names(npt, apar);
  const std::vector<SpaceFill> fills = space_fills(
      npt, checked ? mio.template_parameter_names : own_names, mio.parameter_value_text);
  for (int i = 0; i < mio.NMODIN(); ++i) {
    if (!write_model_input(ctx, mio, i, names, fills)) return 1;
  }
  return 0;
}

}  // namespace kalvorin
