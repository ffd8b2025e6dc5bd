// One line to a unit or to the console.
#include "platform/output.h"

#include "platform/console.h"
#include "platform/units.h"

namespace kalvorin {

bool write_line(int iunit, std::string_view text) {
  if (iunit > 0) return unit_write_line(iunit, text);
  console_write_line(text);
  return true;
}

}  // namespace kalvorin
