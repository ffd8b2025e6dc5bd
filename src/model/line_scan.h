// The scans of one model output line that the extraction makes: tabs
// expanded, words, blanks and markers found. Inline, as the extraction's
// loops make them for every line.
#ifndef KALVORIN_MODEL_LINE_SCAN_H_
#define KALVORIN_MODEL_LINE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "input/words.h"

namespace kalvorin {

inline constexpr int kTabStop = 8;

// Expands the tabs of LINE to blanks up to the next 8-column stop, into OUT.
inline void expand_tabs(std::string_view line, std::string& out) {
  out.clear();
  for (char c : line) {
    if (c == '\t') {
      out.append(kTabStop - out.size() % kTabStop, ' ');
    } else {
      out.push_back(c);
    }
  }
  if (out.size() > kModelLineLength) out.resize(kModelLineLength);
}

// Index of the first C of LINE from FROM on, or its size. Words are short,
// so 8 characters at a time beat both a library call and a plain loop (a byte equal to C has its
// high bit set after the subtraction; only bytes after the first can be false).
inline std::size_t find_char(std::string_view line, std::size_t from, char c) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    while (from + 8 <= line.size()) {
      std::uint64_t word;
      std::memcpy(&word, line.data() + from, sizeof word);
      const std::uint64_t x = word ^ pattern;  // zero bytes where C is
      const std::uint64_t found = (x - kOnes) & ~x & kHighs;
      if (found) return from + static_cast<std::size_t>(std::countr_zero(found) / 8);
      from += 8;
    }
  }
  while (from < line.size() && line[from] != c) ++from;
  return from;
}

// Index of the first blank or tab of LINE from FROM on, or its size.
inline std::size_t next_blank_or_tab(std::string_view line, std::size_t from) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    while (from + 8 <= line.size()) {
      std::uint64_t word;
      std::memcpy(&word, line.data() + from, sizeof word);
      const std::uint64_t blanks = word ^ (kOnes * ' ');
      const std::uint64_t tabs = word ^ (kOnes * '\t');
      const std::uint64_t found =
          ((blanks - kOnes) & ~blanks & kHighs) | ((tabs - kOnes) & ~tabs & kHighs);
      if (found) return from + static_cast<std::size_t>(std::countr_zero(found) / 8);
      from += 8;
    }
  }
  while (from < line.size() && line[from] != ' ' && line[from] != '\t') ++from;
  return from;
}

// Index of the first blank (or non-blank) of LINE from FROM on, or its size.
inline std::size_t next_blank(std::string_view line, std::size_t from) {
  return find_char(line, from, ' ');
}

inline std::size_t next_nonblank(std::string_view line, std::size_t from) {
  while (from < line.size() && line[from] == ' ') ++from;
  return from;
}

// Index of the first occurrence of TEXT (not empty) in LINE from FROM on,
// or npos: the library search for its first character, then a short loop
// over the rest of a marker, which is only a few characters long.
inline std::size_t find_text(std::string_view line, std::string_view text, std::size_t from) {
  if (text.size() > line.size()) return std::string_view::npos;
  const std::size_t last = line.size() - text.size();  // last index it can start at
  while (from <= last) {
    const void* hit = std::memchr(line.data() + from, text[0], last - from + 1);
    if (!hit) break;
    const std::size_t at = static_cast<const char*>(hit) - line.data();
    std::size_t k = 1;
    while (k < text.size() && line[at + k] == text[k]) ++k;
    if (k == text.size()) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_LINE_SCAN_H_
