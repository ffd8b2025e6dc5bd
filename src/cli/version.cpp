// The version string comes from the build, so that it is written in one place.
#include "cli/version.h"

#include "base/run_settings.h"

#ifndef KALVORIN_VERSION
#error "KALVORIN_VERSION is set by the build from the project's VERSION"
#endif

namespace kalvorin {

std::string_view program_version() { return KALVORIN_VERSION; }

std::string version_line() { return std::string(kProgramName) + " " + KALVORIN_VERSION; }

}  // namespace kalvorin
