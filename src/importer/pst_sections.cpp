// Sections of a control file.
#include "importer/pst_sections.h"

#include <algorithm>
#include <array>

#include "base/text_util.h"

namespace kalvorin::importer {
namespace {

// The sections in the order a control file gives them.
constexpr std::array<std::string_view, 19> kSectionOrder = {
    "control data",       "singular value decomposition", "lsqr",
    "automatic user intervention", "svd assist",          "sensitivity reuse",
    "parameter groups",   "parameter data",               "observation groups",
    "observation data",   "derivatives command line",     "model command line",
    "model input/output", "model input",                  "model output",
    "prior information",  "predictive analysis",          "regularisation",
    "pareto"};

// A name that is not in the table gets 19, the table's size, and so ranks after every known
// section.
std::size_t order_of(std::string_view name) {
  auto found = std::find(kSectionOrder.begin(), kSectionOrder.end(), name);
  return static_cast<std::size_t>(found - kSectionOrder.begin());
}

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Brings a header to the form used for lookups: lower case and single blanks, so "*  Parameter
// Groups" is found as "parameter groups". Both spellings of the last name below end up as one.
std::string normalised_name(std::string_view text) {
  std::string name;
  for (std::string& word : split_words(to_lower(text))) name += (name.empty() ? "" : " ") + word;
  if (name == "regularization") name = "regularisation";
  return name;
}

}  // namespace

// A quote opens a quoted word only at the start of a word, and the quotes themselves are dropped:
// a "b c" d gives the three words a, b c and d. Inside an unquoted word a quote is an ordinary
// character.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank_or_tab(line[i])) ++i;
    if (i == line.size()) break;
    const char quote = line[i];
    if (quote == '"' || quote == '\'') {
      const std::size_t close = line.find(quote, i + 1);
      // A quote that is never closed takes the rest of the line. An empty pair of quotes still
      // gives a word, an empty one, so later items keep their positions.
      const std::size_t end = close == std::string_view::npos ? line.size() : close;
      words.emplace_back(line.substr(i + 1, end - i - 1));
      i = end == line.size() ? end : end + 1;
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && !is_blank_or_tab(line[i])) ++i;
    words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// Marks the section as used even though the method is const; the caller later reports the sections
// that were never found this way. The pointer leads into sections and is valid only while that
// vector is unchanged.
const Section* SectionedFile::find(std::string_view name) const {
  for (const Section& section : sections) {
    if (section.name == name) {
      section.used = true;
      return &section;
    }
  }
  return nullptr;
}

const Section& SectionedFile::required(std::string_view name) const {
  if (const Section* section = find(name)) return *section;
  // Named at the first section that should have come after it.
  const std::size_t wanted = order_of(name);
  // Stays one past the last line if no later section exists, which stands for the end of the file.
  // If "observation groups" is missing, the search stops at the header of "observation data", the
  // first section that ranks after it.
  long where = last_line + 1;
  for (const Section& section : sections) {
    if (order_of(section.name) > wanted) {
      where = section.header_line;
      break;
    }
  }
  std::string found = where > last_line ? "the end of the file" : "a later section";
  for (const Section& section : sections)
    if (section.header_line == where) found = "\"* " + section.name + "\"";
  throw ImportFailure(at_line(file, where) + ": expected the section \"* " + std::string(name) +
                      "\", found " + found);
}

// One pass over the text. Every line is counted, including blank lines and comments, so the
// numbers match what an editor shows.
SectionedFile split_sections(std::string_view text, const std::string& file) {
  SectionedFile result;
  result.file = file;
  long number = 0;
  bool header_seen = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    // For a last line without a newline this goes past the size and ends the loop. A final newline
    // does not create another, empty line.
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = trim(line);
    if (!header_seen) {
      std::vector<std::string> words = split_words(trimmed);
      // The very first line must begin with "pcf"; not even a blank line or a comment may come
      // before it.
      if (words.empty() || to_lower(words[0]) != "pcf") {
        throw ImportFailure(at_line(file, number) +
                            ": expected \"pcf\", the first line of a PEST control file, found \"" +
                            trimmed + "\"");
      }
      header_seen = true;
      continue;
    }
    // Blank lines and "#" comments carry nothing.
    if (trimmed.find_first_not_of(" \t") == std::string::npos || trimmed[0] == '#') continue;
    // Such a line is taken out wherever it stands, so it does not count as an entry of the section
    // around it.
    if (trimmed.rfind("++", 0) == 0) {
      result.option_lines.push_back({"the \"++\" option line", number, number});
      continue;
    }
    if (trimmed[0] == '*') {
      Section section;
      section.name = normalised_name(std::string_view(trimmed).substr(1));
      section.header_line = number;
      if (section.name == "control data keyword") {
        throw ImportFailure(at_line(file, number) +
                            ": \"* control data keyword\" is not converted: write \"* control "
                            "data\" in its line-by-line form");
      }
      // Names are compared after normalising, so headers that differ only in case or spacing are
      // the same section.
      for (const Section& earlier : result.sections) {
        if (earlier.name == section.name) {
          throw ImportFailure(at_line(file, number) + ": the section \"* " + section.name +
                              "\" is given twice (first on line " +
                              std::to_string(earlier.header_line) + ")");
        }
      }
      // A section ends where the next header stands, so end_line - 1 is its last line, with
      // trailing blanks and comments included.
      if (!result.sections.empty()) result.sections.back().end_line = number;
      result.sections.push_back(section);
      continue;
    }
    if (result.sections.empty()) {
      throw ImportFailure(at_line(file, number) +
                          ": expected the section \"* control data\", found \"" + trimmed + "\"");
    }
    result.sections.back().lines.push_back({line, number});
  }
  // Only an empty text gets here: any first line either sets header_seen or throws.
  if (!header_seen) {
    throw ImportFailure(at_line(file, 1) +
                        ": expected \"pcf\", the first line of a PEST control file, found nothing");
  }
  result.last_line = number;
  // The last section has no header after it, so its end is set to one past the last line, which
  // keeps end_line - 1 valid for it too.
  if (!result.sections.empty()) result.sections.back().end_line = number + 1;
  return result;
}

}  // namespace kalvorin::importer
