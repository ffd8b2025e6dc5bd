// Escaping, numbers and colours for the report page.
#include "report/svg_text.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "input/number_format.h"

namespace kalvorin {
namespace {

// Appends escaped text, rounded numbers and attributes to a string the caller owns, and turns a
// number into a "#rrggbb" colour by linear interpolation in a table of evenly spaced stops.
// Attributes pass through append_attribute to append_coordinate, which does the rounding. Both
// colour scales share interpolate and differ in their table and in how they map t onto [0, 1]. No
// state is kept between calls.
struct Rgb {
  double r, g, b;
};

// Viridis at t = 0, 0.1, ..., 1.
constexpr Rgb kViridis[] = {
    {0x44, 0x01, 0x54}, {0x48, 0x24, 0x75}, {0x41, 0x44, 0x87}, {0x35, 0x5f, 0x8d},
    {0x2a, 0x78, 0x8e}, {0x21, 0x91, 0x8c}, {0x22, 0xa8, 0x84}, {0x44, 0xbf, 0x70},
    {0x7a, 0xd1, 0x51}, {0xbd, 0xdf, 0x26}, {0xfd, 0xe7, 0x25},
};

// Blue to orange at t = -1, -0.75, ..., 1: the blue half of a red-blue and
// the orange half of an orange-purple scale that read apart for every
// common kind of colour blindness.
constexpr Rgb kDiverging[] = {
    {0x21, 0x66, 0xac}, {0x43, 0x93, 0xc3}, {0x92, 0xc5, 0xde},
    {0xd1, 0xe5, 0xf0}, {0xf7, 0xf7, 0xf7}, {0xfe, 0xe0, 0xb6},
    {0xfd, 0xb8, 0x63}, {0xe0, 0x82, 0x14}, {0xb3, 0x58, 0x06},
};

template <std::size_t N>
std::string interpolate(const Rgb (&stops)[N], double t) {
  // NaN has to leave here: clamp would pass it through, and converting it to an index is
  // undefined.
  if (std::isnan(t)) return kMissingColour;
  const double at = std::clamp(t, 0.0, 1.0) * (N - 1);
  // The cap at N - 2 keeps low + 1 inside the table. With eleven stops, t = 1 gives at = 10, low =
  // 9 and f = 1, which is exactly the last stop.
  const std::size_t low = std::min(static_cast<std::size_t>(at), N - 2);
  const double f = at - static_cast<double>(low);
  auto mix = [&](double a, double b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
  std::string text = "#";
  for (int channel : {mix(stops[low].r, stops[low + 1].r), mix(stops[low].g, stops[low + 1].g),
                      mix(stops[low].b, stops[low + 1].b)}) {
    // A mix of two table channels stays within 0 to 255, so two hex digits are enough.
    text.push_back("0123456789abcdef"[channel / 16]);
    text.push_back("0123456789abcdef"[channel % 16]);
  }
  return text;
}

}  // namespace

void append_xml_text(std::string& out, std::string_view text) {
  static constexpr std::pair<char, std::string_view> kReferences[] = {
      {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}};
  for (char c : text) {
    const auto* found = std::find_if(std::begin(kReferences), std::end(kReferences),
                                     [c](const auto& r) { return r.first == c; });
    if (found == std::end(kReferences)) {
      out.push_back(c);
    } else {
      out.append(found->second);
    }
  }
}

void append_coordinate(std::string& out, double value) {
  // Adding 0.0 turns a negative zero into plain zero: -0.001 rounds to -0.0, and the sum is 0.0.
  append_significant(out, std::round(value * 100.0) / 100.0 + 0.0, 9);
}

void append_attribute(std::string& out, std::string_view name, double value) {
  out.push_back(' ');
  out.append(name);
  out.append("=\"");
  append_coordinate(out, value);
  out.push_back('"');
}

void append_attributes(std::string& out,
                       std::initializer_list<std::pair<std::string_view, double>> attributes) {
  for (const auto& [name, value] : attributes) append_attribute(out, name, value);
}

void append_display_number(std::string& out, double value) { append_significant(out, value, 4); }

std::string sequential_colour(double t) { return interpolate(kViridis, t); }

std::string diverging_colour(double t) {
  // Maps -1 to 0, 0 to 0.5 (the middle one of nine stops) and 1 to 1.
  return interpolate(kDiverging, std::isnan(t) ? t : (t + 1.0) / 2.0);
}

}  // namespace kalvorin
