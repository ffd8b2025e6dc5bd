// The reader of input blocks in the KEYWORDS, TABLE and FILES formats.
#ifndef KALVORIN_INPUT_BLOCK_READER_H_
#define KALVORIN_INPUT_BLOCK_READER_H_

#include <string>
#include <string_view>
#include <vector>

#include "input/key_item_list.h"

namespace kalvorin {

// Reads block BLOCKLABEL from INUNIT, appending its entries to the chain
// HEAD/TAIL and counting them in NUMBER. An absent optional block leaves
// all three unchanged. Every error stops the run.
void UTL_READBLOCK(int ndefault, std::string_view blocklabel,
                   const std::vector<std::string>& defaultorder, int inunit, int iout,
                   std::string_view keyitem, bool required, KeyItemListPtr& head,
                   KeyItemList*& tail, int& number);

// Warns of every BEGIN line from the current position of INUNIT to its end
// whose label names no block this program reads: the blocks after the last
// one read are otherwise never looked at.
void warn_unread_blocks(int inunit);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_BLOCK_READER_H_
