// The reader of input blocks in the KEYWORDS, TABLE and FILES formats.
#ifndef KALVORIN_INPUT_BLOCK_READER_H_
#define KALVORIN_INPUT_BLOCK_READER_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"
#include "input/key_item_list.h"

namespace kalvorin {

// What a reader asks of one block: the block's label, the units, and what
// differs from the common case (a required block, entries named by any
// keyword, no default column order for a TABLE block without a header).
struct BlockRequest {
  std::string_view label;  // at most 40 characters
  int inunit = 0;
  int iout = 0;
  std::string_view keyitem = "*";  // at most 40 characters
  bool required = true;
  std::vector<std::string> default_order = {};
};

// The entries read: a chain of entries, its last entry and their number.
struct BlockEntries {
  KeyItemListPtr head;
  KeyItemList* tail = nullptr;
  int number = 0;
};

// Reads the block REQUEST asks for and appends its entries to ENTRIES. An
// absent optional block leaves ENTRIES unchanged. Every error stops the run.
void UTL_READBLOCK(RunContext& ctx, const BlockRequest& request, BlockEntries& entries);

// The entries of the block alone (none when an optional block is absent).
BlockEntries UTL_READBLOCK(RunContext& ctx, const BlockRequest& request);

// Warns of every BEGIN line from the current position of INUNIT to its end
// whose label names no block this program reads: the blocks after the last
// one read are otherwise never looked at.
void warn_unread_blocks(RunContext& ctx, int inunit);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_BLOCK_READER_H_
