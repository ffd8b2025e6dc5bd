// UTF-8 inside the program, UTF-16 at the Windows calls.
#ifndef KALVORIN_PLATFORM_WINDOWS_WIDE_TEXT_H_
#define KALVORIN_PLATFORM_WINDOWS_WIDE_TEXT_H_

#include <string>

namespace kalvorin::os {

// TEXT (UTF-8) as UTF-16; false when it is no valid UTF-8.
bool widen(const std::string& text, std::wstring& wide);
// UTF-16 TEXT as UTF-8.
std::string narrow(const std::wstring& text);
// The errno value closest to the calling thread's last Windows error.
int errno_from_last_error();

}  // namespace kalvorin::os

#endif  // KALVORIN_PLATFORM_WINDOWS_WIDE_TEXT_H_
