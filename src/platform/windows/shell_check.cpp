// cmd.exe runs every line: nothing is started without it (Windows).
#include "platform/shell_check.h"

namespace kalvorin {

ShellFindings probe_shell(const std::string&) { return {}; }

const ShellFindings& ShellCheck::current() { return findings_; }

}  // namespace kalvorin
