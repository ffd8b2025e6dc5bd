// The binary Jacobian, little-endian whatever the host's byte order.
#include "report/jacobian_binary.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/diagnostics.h"
#include "platform/units.h"
#include "report/report_file.h"

namespace kalvorin {
namespace {

// The little-endian bytes of an integer or a double's bits.
template <typename Unsigned>
void put_le(char* at, Unsigned u) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &u, sizeof u);
  } else {
    for (std::size_t b = 0; b < sizeof u; ++b) at[b] = static_cast<char>((u >> (8 * b)) & 0xff);
  }
}

void append_le32(std::string& out, std::int32_t value) {
  char bytes[4];
  put_le(bytes, static_cast<std::uint32_t>(value));
  out.append(bytes, sizeof bytes);
}

// One stored element: its position and its value, 12 bytes.
void append_element(std::string& out, std::int32_t position, double value) {
  char bytes[12];
  put_le(bytes, static_cast<std::uint32_t>(position));
  put_le(bytes + 4, std::bit_cast<std::uint64_t>(value));
  out.append(bytes, sizeof bytes);
}

// NAME cut or blank-padded to WIDTH characters.
void append_field(std::string& out, const std::string& name, std::size_t width) {
  out.append(name, 0, width);
  if (name.size() < width) out.append(width - name.size(), ' ');
}

}  // namespace

void write_jacobian_binary(RunContext& ctx, const std::string& name,
                           const SensitivityReportInput& input) {
  const std::size_t ndep = input.observations.size();
  const std::size_t nadj = input.parameters.size();
  if (ndep * nadj > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    write_warning(ctx, "\"" + name + "\" not written: its 32-bit positions cannot number " +
                           std::to_string(ndep * nadj) + " elements");
    // One left by an earlier write would describe other sensitivities.
    if (ctx.env().file_exists(name)) ctx.env().file_delete(name);
    return;
  }
  std::int32_t stored = 0;
  for (double v : input.sensitivities) {
    if (v != 0.0) ++stored;
  }
  ReportFile file(ctx, name);
  std::string& out = file.text();
  append_le32(out, -static_cast<std::int32_t>(nadj));
  append_le32(out, -static_cast<std::int32_t>(ndep));
  append_le32(out, stored);
  // The sensitivities are stored a parameter at a time, which is the
  // layout's column order already.
  for (std::size_t j = 0; j < nadj; ++j) {
    for (std::size_t i = 0; i < ndep; ++i) {
      const double v = input.sensitivities[j * ndep + i];
      if (v == 0.0) continue;
      append_element(out, static_cast<std::int32_t>(i + 1 + j * ndep), v);
    }
    file.flush_if_full();
  }
  for (const ReportParameter& p : input.parameters) append_field(out, p.name, 12);
  for (const ReportObservation& o : input.observations) append_field(out, o.name, 20);
  file.close();
}

}  // namespace kalvorin
