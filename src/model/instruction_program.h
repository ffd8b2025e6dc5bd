// The instruction set compiled once into an immutable program: every item
// of every stored instruction line with its numbers read and its
// observation looked up, so that extractions neither parse nor search
// names. A bad item is compiled too, as an item that reports its message
// when the extraction reaches it, so messages come in the same order as if
// each item were read only when reached.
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
  kError,            // a bad instruction: text is the whole message
  kOverLongLine,     // a line beyond the instruction buffer: text is its first part
  kBadFileMark,      // a pseudo-line that names no category: text is the message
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
  TextRef text;          // marker text, the name as written, or a message
  TextRef retry_marker;  // text of a marker item that directly follows a non-fixed value
};

struct InstructionProgram {
  std::string texts;  // the texts of the items, one after another
  // Every item in one array: line i's from first_item[i] to first_item[i + 1].
  std::vector<InstructionItem> items;
  std::vector<std::size_t> first_item;
  int ndep = 0;  // observations it was compiled for
  // The message for an observation that no item extracts, reported once
  // every line has run; empty when each is extracted.
  std::string unreferenced_error;
  // For each line that is a value line ("l1 !name!": one line advance and
  // one non-fixed value), the end of the run of value lines it starts and
  // the observation it fills; for any other line, its own index and -1.
  std::vector<int> value_run_end;
  std::vector<int> value_observation;

  int line_count() const { return static_cast<int>(first_item.size()) - 1; }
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
