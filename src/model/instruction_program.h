// The instruction set as the first extraction compiles it: every item of
// every stored instruction line with its numbers read and its observation
// looked up, so that later extractions neither parse nor search names.
#ifndef KALVORIN_MODEL_INSTRUCTION_PROGRAM_H_
#define KALVORIN_MODEL_INSTRUCTION_PROGRAM_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalvorin {

enum class ItemKind : std::uint8_t {
  kPseudoLine,       // start of the next model output file
  kContinuation,     // "&"
  kLineAdvance,      // lN
  kPrimaryMarker,    // first marker of an instruction
  kSecondaryMarker,  // any other marker
  kWhitespace,       // w
  kTab,              // tN
  kNonFixed,         // !name!
  kDummy,            // !dum!
  kFixed,            // [name]c1:c2
  kSemiFixed,        // (name)c1:c2
};

// A text of the program's own store. The stored instruction text is shorter
// than 2^31 characters, and so is the store.
struct TextRef {
  std::uint32_t start = 0;
  std::uint32_t length = 0;
};

struct InstructionItem {
  ItemKind kind = ItemKind::kContinuation;
  int number = 0;  // N of a line advance or tab; category of a pseudo-line
  int c1 = 0;      // columns of a fixed or semi-fixed value
  int c2 = 0;
  int observation = -1;  // index (from 0) of the observation a value item fills
  TextRef text;          // marker text, or the name as written for messages
  TextRef retry_marker;  // text of a marker item that directly follows a non-fixed value
};

struct CompiledLine {
  std::vector<InstructionItem> items;
  std::size_t parse_position = 0;  // where compiling the line goes on (0-based)
  bool complete = false;
};

struct InstructionProgram {
  std::vector<CompiledLine> lines;  // one per stored instruction line
  bool complete = false;            // a whole extraction has compiled every line
  std::string texts;                // the texts of the items, one after another
  // Once complete, every item in one array (line i's from first_item[i] to
  // first_item[i + 1]): later extractions walk it front to back.
  std::vector<InstructionItem> items;
  std::vector<std::size_t> first_item;

  TextRef add_text(std::string_view text) {
    TextRef ref{static_cast<std::uint32_t>(texts.size()), static_cast<std::uint32_t>(text.size())};
    texts.append(text);
    return ref;
  }
  std::string_view text(TextRef ref) const {
    return std::string_view(texts).substr(ref.start, ref.length);
  }
};

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_INSTRUCTION_PROGRAM_H_
