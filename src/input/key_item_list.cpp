// Chains of block entries and their keyitem/value pairs.
#include "input/key_item_list.h"

#include <algorithm>

#include "base/text_util.h"

namespace kalvorin {

// Each step takes the next link out of a node before that node dies, so its own destructor finds
// nothing left to descend into. The walk stops at a node with another owner, which still needs the
// rest of the chain linked.
KeyItemNode::~KeyItemNode() {
  std::shared_ptr<KeyItemNode> next = std::move(NEXTNODE);
  while (next && next.use_count() == 1) next = std::move(next->NEXTNODE);
}

KeyItemList::~KeyItemList() {
  std::shared_ptr<KeyItemList> next = std::move(NEXTLIST);
  while (next && next.use_count() == 1) next = std::move(next->NEXTLIST);
}

void UTL_NEWLIST(std::string_view group, KeyItemListPtr& head, KeyItemList*& tail) {
  auto entry = std::make_shared<KeyItemList>();
  entry->GROUP.assign(trim_right_view(group.substr(0, std::min(group.size(), kGroupNameLength))));
  KeyItemList* raw = entry.get();
  if (!head) {
    head = std::move(entry);
  } else {
    if (!tail) {
      tail = head.get();
      while (tail->NEXTLIST) tail = tail->NEXTLIST.get();
    }
    tail->NEXTLIST = std::move(entry);
  }
  tail = raw;
}

void UTL_ADDNODE(std::string_view key, KeyItemList& list, std::string_view text) {
  auto node = std::make_shared<KeyItemNode>();
  // Cut before trimming, as the group name is: a keyitem cut inside a run of
  // blanks keeps none of them, so it names the same keyitem as without them.
  node->KEYWORD.assign(trim_right_view(key.substr(0, std::min(key.size(), kKeywordLength))));
  std::string_view value = trim_right_view(text);
  node->STRING.assign(value);
  node->NCHAR = static_cast<int>(value.size());
  // A view, not a copy: a pair is made once per value of a block, and a
  // large block has hundreds of thousands.
  node->VALUE = std::string_view(node->STRING).substr(0, kKeywordLength);
  KeyItemNode* raw = node.get();
  if (!list.FIRSTNODE) {
    list.FIRSTNODE = std::move(node);
  } else {
    list.LASTNODE->NEXTNODE = std::move(node);
  }
  list.LASTNODE = raw;
}

void UTL_APPENDLIST(KeyItemListPtr& head, const KeyItemListPtr& list2) {
  if (!head) head = std::make_shared<KeyItemList>();
  KeyItemList* last = head.get();
  while (last->NEXTLIST) last = last->NEXTLIST.get();
  // Both chains own the joined entries from here on, so an entry added behind them later shows up
  // in both.
  last->NEXTLIST = list2;
}

void UTL_COPYLIST(const KeyItemListPtr& source, KeyItemListPtr& target) {
  // Held here, so that copying a chain onto itself does not release it first.
  const KeyItemListPtr keep = source;
  UTL_RELEASELIST(target);
  KeyItemList* tail = nullptr;
  for (KeyItemList* entry = keep.get(); entry; entry = entry->NEXTLIST.get()) {
    UTL_NEWLIST(entry->GROUP, target, tail);
    tail->BLOCK = entry->BLOCK;
    for (KeyItemNode* node = entry->FIRSTNODE.get(); node; node = node->NEXTNODE.get())
      UTL_ADDNODE(
          node->KEYWORD, *tail,
          std::string_view(node->STRING).substr(0, std::min(node->STRING.size(), kValueLength)));
  }
}

void UTL_RELEASELIST(KeyItemListPtr& head) { head.reset(); }

KeyItemList* list_entry(const KeyItemListPtr& head, int n) {
  KeyItemList* entry = head.get();
  for (int i = 1; entry && i < n; ++i) entry = entry->NEXTLIST.get();
  // With n below 1 the loop does not run and entry is still the head, hence the test here.
  return n >= 1 ? entry : nullptr;
}

int list_count(const KeyItemListPtr& head) {
  int count = 0;
  for (KeyItemList* entry = head.get(); entry; entry = entry->NEXTLIST.get()) ++count;
  return count;
}

}  // namespace kalvorin
