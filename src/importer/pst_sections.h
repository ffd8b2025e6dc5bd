// The lines of a control file sorted into its sections ("* name" lines),
// with blank lines dropped and the line numbers kept.
#ifndef KALVORIN_IMPORTER_PST_SECTIONS_H_
#define KALVORIN_IMPORTER_PST_SECTIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "importer/pst_problem.h"

namespace kalvorin::importer {

struct SectionLine {
  std::string text;
  long number = 0;
};

struct Section {
  std::string name;  // lower case, single blanks: "parameter data"
  long header_line = 0;
  long end_line = 0;  // the line of the next section, or one past the last line
  std::vector<SectionLine> lines;
  mutable bool used = false;  // taken by the conversion
};

struct SectionedFile {
  std::string file;
  long last_line = 0;
  std::vector<Section> sections;
  std::vector<LeftOut> option_lines;  // "++" lines

  // The section, marked used; nullptr when the file has none.
  const Section* find(std::string_view name) const;
  // The same, or an ImportFailure naming the line where it was expected.
  const Section& required(std::string_view name) const;
};

// Throws ImportFailure for a file without "pcf" on its first line, for text
// before the first section and for a section given twice.
SectionedFile split_sections(std::string_view text, const std::string& file);

// The words of LINE, separated by blanks or tabs; a word in double quotes
// or apostrophes may hold blanks and loses its quotes.
std::vector<std::string> split_words(std::string_view line);

}  // namespace kalvorin::importer

#endif  // KALVORIN_IMPORTER_PST_SECTIONS_H_
