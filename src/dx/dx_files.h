// The registry of data-exchange files: the machine-readable result files
// beside the main output file, each named from the run's root name and an
// extension, opened and closed by that extension.
#ifndef KALVORIN_DX_DX_FILES_H_
#define KALVORIN_DX_DX_FILES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"

namespace kalvorin {

inline constexpr int MAXDX = 500;
inline constexpr std::size_t kDxExtensionLength = 13;

// One registered extension. It stays registered for the run; closing its
// file only clears the unit.
struct DxEntry {
  std::string extension;  // lower case
  int unit = 0;           // unit of the open file, 0 when none
  int record_length = 0;  // longest line of the last file opened (lines are not cut)
};

// The data-exchange files of one run: the registered extensions in order of
// first use.
struct DxRegistry {
  std::vector<DxEntry> entries;
};

// OUTNAME without surrounding blanks, ".", and EXT in lower case: run1._su.
std::string dx_file_name(std::string_view outname, std::string_view ext);

// Record length of a file of extension EXT opened with STATUS (one of
// "REPLACE", "SCRATCH", "OLD", "NEW", "UNKNOWN").
int dx_record_length(std::string_view ext, std::string_view status);

// Opens, on a unit of CTX, the data-exchange file of REGISTRY of extension EXT (at most 13
// characters, any case). STATUS "REPLACE", "SCRATCH", "OLD" or "NEW" in any case, anything else
// "UNKNOWN"; "OLD" opens for reading, the others for writing. RECL overrides the record length of
// the extension. A file of the extension still open is closed first. Returns the unit, -1 for a
// blank EXT, -2 when the open failed. Stops beyond MAXDX extensions or for an EXT too long.
int UTL_DX_OPEN(RunContext& ctx, DxRegistry& registry, std::string_view outname,
                std::string_view ext, std::optional<std::string_view> status = {},
                std::optional<int> recl = {});

// Closes the file of extension EXT, deleting it for STATUS "DELETE" (any
// case). An extension never opened gets a warning on the console. False
// only when the file could not be completed (a buffered write failed).
bool UTL_DX_CLOSE(RunContext& ctx, DxRegistry& registry, std::string_view ext,
                  std::optional<std::string_view> status = {});

}  // namespace kalvorin

#endif  // KALVORIN_DX_DX_FILES_H_
