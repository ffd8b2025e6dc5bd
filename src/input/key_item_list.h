// One input block as a chain of entries, each a list of keyitem/value pairs.
#ifndef KALVORIN_INPUT_KEY_ITEM_LIST_H_
#define KALVORIN_INPUT_KEY_ITEM_LIST_H_

#include <memory>
#include <string>
#include <string_view>

namespace kalvorin {

inline constexpr std::size_t kKeywordLength = 40;
inline constexpr std::size_t kGroupNameLength = 12;
inline constexpr std::size_t kValueLength = 2000;

// One keyitem=value pair. Pairs may be shared between chains (a merge links
// one entry's pairs behind another's), hence the shared ownership.
struct KeyItemNode {
  std::string KEYWORD;     // upper case, at most 40 characters
  std::string_view VALUE;  // first 40 characters of the value, case kept (of STRING)
  int NCHAR = 0;           // length of the value without trailing blanks
  std::string STRING;      // the whole value (NCHAR characters); not changed once made
  std::shared_ptr<KeyItemNode> NEXTNODE;

  KeyItemNode() = default;
  KeyItemNode(const KeyItemNode&) = delete;
  KeyItemNode& operator=(const KeyItemNode&) = delete;
  ~KeyItemNode();  // unlinks iteratively, so long chains cannot overflow the stack
};

// One entry of a block.
struct KeyItemList {
  std::string GROUP;  // at most 12 characters
  // The label of the block the entry was read from, as the keyword tables
  // hold it; empty for a block they do not list and for built entries.
  std::string_view BLOCK;
  std::shared_ptr<KeyItemNode> FIRSTNODE;
  KeyItemNode* LASTNODE = nullptr;
  std::shared_ptr<KeyItemList> NEXTLIST;

  KeyItemList() = default;
  KeyItemList(const KeyItemList&) = delete;
  KeyItemList& operator=(const KeyItemList&) = delete;
  ~KeyItemList();
};

using KeyItemListPtr = std::shared_ptr<KeyItemList>;

// Appends a new empty entry with GROUP (cut to 12) after TAIL, or makes it
// the first entry when HEAD is absent; TAIL then designates it.
void UTL_NEWLIST(std::string_view group, KeyItemListPtr& head, KeyItemList*& tail);

// Appends the pair KEY=TEXT to entry LIST.
void UTL_ADDNODE(std::string_view key, KeyItemList& list, std::string_view text);

// Joins the chain LIST2 to the end of HEAD without copying.
void UTL_APPENDLIST(KeyItemListPtr& head, const KeyItemListPtr& list2);

// TARGET becomes an independent copy of SOURCE.
void UTL_COPYLIST(const KeyItemListPtr& source, KeyItemListPtr& target);

// Releases the whole chain and sets HEAD to absent.
void UTL_RELEASELIST(KeyItemListPtr& head);

// Entry number `n` (from 1) of the chain, or nullptr.
KeyItemList* list_entry(const KeyItemListPtr& head, int n);

// Number of entries of the chain.
int list_count(const KeyItemListPtr& head);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_KEY_ITEM_LIST_H_
