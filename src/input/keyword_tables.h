// The names of the input blocks this program reads and the keywords each of
// them knows: the one list that the unknown-name warnings, the keyword
// filters and the keyword reference (docs/keywords.md) are checked against.
#ifndef KALVORIN_INPUT_KEYWORD_TABLES_H_
#define KALVORIN_INPUT_KEYWORD_TABLES_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalvorin {

// One keyword of one block, with the type the reference names for it. An
// OPTIONS keyword beyond the first two also gives its default and a short
// meaning, which --help lists.
struct KnownKeyword {
  std::string_view block;
  std::string_view keyword;
  std::string_view type;  // "integer", "real", "logical", "text" or "name"
  std::string_view default_value = {};
  std::string_view help = {};
};

// The block labels in the order the program reads them.
std::span<const std::string_view> known_blocks();

// The keywords that a block lists of its own, in table order.
std::span<const KnownKeyword> known_keywords();

// The block whose keywords BLOCK also accepts (group defaults, merged
// values, derived entries), or empty.
std::string_view keywords_shared_with(std::string_view block);

// The table's own copy of LABEL (upper case) when it is a block this
// program reads, else empty; it lives as long as the program.
std::string_view known_block_label(std::string_view label);

// True when BLOCK (upper case) is a block this program reads.
bool is_known_block(std::string_view block);

// True when KEYWORD (upper case) is read from BLOCK, directly or through
// the block it shares keywords with. Blocks this program does not read know
// every keyword.
bool is_known_keyword(std::string_view block, std::string_view keyword);

// The name among CANDIDATES closest to NAME when it is close enough to be a
// likely misspelling of it, else empty.
std::string nearest_name(std::string_view name, const std::vector<std::string_view>& candidates);

// Every keyword BLOCK accepts, its own and the shared ones.
std::vector<std::string_view> keywords_of(std::string_view block);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_KEYWORD_TABLES_H_
