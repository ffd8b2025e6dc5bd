// Pieces of the report page: escaped text, coordinates, attributes and the
// colour scales of its charts.
#ifndef KALVORIN_REPORT_SVG_TEXT_H_
#define KALVORIN_REPORT_SVG_TEXT_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace kalvorin {

// TEXT with &, <, >, " and ' written as character references.
void append_xml_text(std::string& out, std::string_view text);

// A coordinate or length, rounded to hundredths.
void append_coordinate(std::string& out, double value);

// ` name="value"` with a coordinate value.
void append_attribute(std::string& out, std::string_view name, double value);

// The same for several attributes in turn.
void append_attributes(std::string& out,
                       std::initializer_list<std::pair<std::string_view, double>> attributes);

// A display number with four significant digits.
void append_display_number(std::string& out, double value);

// Sequential scale (viridis, sampled at eleven points): t in [0, 1], from
// dark purple to yellow. "#rrggbb".
std::string sequential_colour(double t);

// Diverging scale for signed values: t in [-1, 1], blue through a light
// grey at 0 to orange.
std::string diverging_colour(double t);

// Colour of a value that could not be computed.
inline constexpr const char* kMissingColour = "#8c8c8c";

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_SVG_TEXT_H_
