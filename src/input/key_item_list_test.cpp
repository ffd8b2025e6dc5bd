// Tests of the operations on chains of entries and pairs.
#include "input/key_item_list.h"

#include <gtest/gtest.h>

#include <string>

namespace kalvorin {
namespace {

// Each pair of the entry as "KEY=STRING", in order.
std::string pairs(const KeyItemList& entry) {
  // Built from STRING rather than VALUE, so a value longer than 40 characters shows whole; an
  // entry without pairs gives an empty text.
  std::string text;
  for (KeyItemNode* node = entry.FIRSTNODE.get(); node; node = node->NEXTNODE.get())
    text += node->KEYWORD + "=" + node->STRING + ";";
  return text;
}

TEST(KeyItemList, NewEntriesAndPairs) {
  KeyItemListPtr head;
  KeyItemList* tail = nullptr;
  // The name has 22 characters and is cut to 12; the cut falls after an underscore, so there is no
  // blank to trim.
  UTL_NEWLIST("a_very_long_group_name", head, tail);
  ASSERT_TRUE(head);
  EXPECT_EQ(tail, head.get());
  EXPECT_EQ(head->GROUP, "a_very_long_");
  UTL_NEWLIST("g2", head, tail);
  EXPECT_EQ(list_count(head), 2);
  EXPECT_EQ(list_entry(head, 2), tail);
  // Entries count from 1: number 3 walks off the end of the two-entry chain, and 0 is turned away
  // by the lower bound check.
  EXPECT_EQ(list_entry(head, 3), nullptr);
  EXPECT_EQ(list_entry(head, 0), nullptr);

  // The key is 45 letters and 2 blanks, cut to 40. The value is 2 + 50 + 3 = 55 characters; only
  // the trailing blanks go, which leaves 52, and VALUE shows the first 40 of those: 2 blanks and
  // 38 letters.
  const std::string key(45, 'K');
  const std::string text = "  " + std::string(50, 'v') + "   ";
  UTL_ADDNODE(key + "  ", *tail, text);
  // A value of blanks alone still makes a pair, with an empty STRING.
  UTL_ADDNODE("EMPTY", *tail, "   ");
  const KeyItemNode& first = *tail->FIRSTNODE;
  EXPECT_EQ(first.KEYWORD, std::string(40, 'K'));
  EXPECT_EQ(first.NCHAR, 52);
  EXPECT_EQ(first.STRING, "  " + std::string(50, 'v'));
  EXPECT_EQ(first.VALUE, "  " + std::string(38, 'v'));
  EXPECT_EQ(tail->LASTNODE->KEYWORD, "EMPTY");
  EXPECT_EQ(tail->LASTNODE->NCHAR, 0);
  EXPECT_EQ(tail->LASTNODE->STRING, "");
}

TEST(KeyItemList, KeyitemCutInsideBlanksKeepsNoneOfThem) {
  // Cut to 40 characters, this keyitem is STARTVALUE followed by blanks only.
  const std::string key = "STARTVALUE" + std::string(30, ' ') + "X";
  KeyItemListPtr head;
  KeyItemList* tail = nullptr;
  UTL_NEWLIST("", head, tail);
  UTL_ADDNODE(key, *tail, "5");
  EXPECT_EQ(head->FIRSTNODE->KEYWORD, "STARTVALUE");
  KeyItemListPtr copy;
  // Copying sends the stored keyitem through UTL_ADDNODE a second time, so source and copy agree
  // only if the first pass already left it in its final form.
  UTL_COPYLIST(head, copy);
  EXPECT_EQ(pairs(*copy), "STARTVALUE=5;");
}

TEST(KeyItemList, AppendJoinsWithoutCopying) {
  KeyItemListPtr second;
  KeyItemList* tail = nullptr;
  UTL_NEWLIST("b", second, tail);

  KeyItemListPtr head;
  UTL_APPENDLIST(head, second);
  // An absent head becomes a blank entry in front of the joined chain.
  ASSERT_EQ(list_count(head), 2);
  EXPECT_EQ(head->GROUP, "");
  EXPECT_EQ(head->FIRSTNODE, nullptr);
  // Compares pointers, not contents: the joined entry is the same object that `second` owns.
  EXPECT_EQ(head->NEXTLIST, second);

  KeyItemListPtr third;
  // `tail` still designates entry "b" here; as `third` is absent, UTL_NEWLIST ignores it and sets
  // it to the new entry.
  UTL_NEWLIST("c", third, tail);
  UTL_APPENDLIST(head, third);
  EXPECT_EQ(list_count(head), 3);
  EXPECT_EQ(list_entry(head, 3), third.get());
}

TEST(KeyItemList, CopyIsIndependent) {
  KeyItemListPtr source;
  KeyItemList* tail = nullptr;
  UTL_NEWLIST("g1", source, tail);
  UTL_ADDNODE("PARAMNAME", *tail, "p1");
  UTL_ADDNODE("VALUE", *tail, " 1.5");
  UTL_NEWLIST("g2", source, tail);

  // The target starts with an entry of its own, to show that the copy replaces the old chain
  // instead of adding to it.
  KeyItemListPtr target;
  KeyItemList* old_tail = nullptr;
  UTL_NEWLIST("old", target, old_tail);
  UTL_COPYLIST(source, target);
  ASSERT_EQ(list_count(target), 2);
  EXPECT_EQ(target->GROUP, "g1");
  EXPECT_EQ(pairs(*target), "PARAMNAME=p1;VALUE= 1.5;");
  EXPECT_EQ(target->LASTNODE->KEYWORD, "VALUE");
  EXPECT_EQ(list_entry(target, 2)->GROUP, "g2");

  // One change adds a pair and the other rewrites an existing one; either would show in the target
  // if the two chains shared pairs.
  UTL_ADDNODE("EXTRA", *source, "x");
  source->FIRSTNODE->STRING = "changed";
  EXPECT_EQ(pairs(*target), "PARAMNAME=p1;VALUE= 1.5;");

  // A chain copied onto itself survives.
  UTL_COPYLIST(target, target);
  ASSERT_EQ(list_count(target), 2);
  EXPECT_EQ(pairs(*target), "PARAMNAME=p1;VALUE= 1.5;");

  UTL_RELEASELIST(target);
  EXPECT_EQ(target, nullptr);
}

TEST(KeyItemList, LongChainsAreReleasedWithoutDeepRecursion) {
  KeyItemListPtr head;
  KeyItemList* tail = nullptr;
  // Handing `tail` back each time spares a walk along the chain for each new entry. The pairs then
  // all go to the last entry, so the release meets both a long chain of entries and a long chain
  // of pairs, each with its own destructor.
  for (int i = 0; i < 300000; ++i) UTL_NEWLIST("g", head, tail);
  for (int i = 0; i < 300000; ++i) UTL_ADDNODE("K", *tail, "v");
  EXPECT_EQ(list_count(head), 300000);
  UTL_RELEASELIST(head);
  EXPECT_EQ(head, nullptr);
}

}  // namespace
}  // namespace kalvorin
