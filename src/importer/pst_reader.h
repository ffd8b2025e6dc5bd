// Reader of a PEST control file: the sections, their counts and their
// items, checked so that what is returned converts exactly.
#ifndef KALVORIN_IMPORTER_PST_READER_H_
#define KALVORIN_IMPORTER_PST_READER_H_

#include <string>
#include <string_view>

#include "importer/pst_problem.h"

namespace kalvorin::importer {

// Reads the control file TEXT, named FILE in messages. Throws ImportFailure
// naming the line and what was expected there, or why the item cannot be
// converted.
PstProblem read_control_file(std::string_view text, const std::string& file);

}  // namespace kalvorin::importer

#endif  // KALVORIN_IMPORTER_PST_READER_H_
