// kalvorin-import-pst: a PEST control file, its templates, instruction
// files and covariance matrix files, written again as a KALVORIN problem in
// the control file's folder.
#ifndef KALVORIN_IMPORTER_IMPORT_PST_H_
#define KALVORIN_IMPORTER_IMPORT_PST_H_

#include <string>
#include <vector>

#include "base/run_context.h"

namespace kalvorin::importer {

struct ImportRequest {
  std::string control_file;  // CASE.pst, as the user named it
  std::string name;          // NAME; empty: the control file's name without ".pst"
  bool force = false;        // replace converted copies that exist
};

struct ImportResult {
  std::vector<std::string> warnings;
  std::vector<std::string> written;  // the files written, main input file first
  std::string main_input;            // NAME.in, relative to the control file's folder
};

// NAME.PATH's last part, in PATH's folder: the name of a converted copy.
std::string copy_name(const std::string& name, const std::string& path);

// Converts the problem, reading and writing through CTX. Nothing is
// written unless every file converts and no target exists (or FORCE);
// throws ImportFailure otherwise.
ImportResult import_control_file(RunContext& ctx, const ImportRequest& request);

}  // namespace kalvorin::importer

#endif  // KALVORIN_IMPORTER_IMPORT_PST_H_
