// Fuzz target of the block reader: the input is a main input file, read
// block by block as the driver reads its first blocks (an optional
// single-entry block, an optional keyed block, a required keyed block with
// default columns, and so on), in all three block formats. After a line of
// "~~~~" may follow a second file, "more.in", for FILES blocks and TABLE
// data files to name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "fuzz_support.h"
#include "input/block_reader.h"
#include "input/key_item_list.h"
#include "platform/units.h"

namespace kalvorin::fuzz {
namespace {

struct BlockCall {
  const char* label;
  const char* keyitem;
  bool required;
  std::vector<std::string> columns;
};

const std::vector<BlockCall>& block_calls() {
  static const std::vector<BlockCall> calls = {
      {"OPTIONS", "*", false, {}},
      {"PARAMETER_GROUPS", "GROUPNAME", false, {}},
      {"PARAMETER_DATA", "PARAMNAME", true, {"PARAMNAME", "GROUPNAME", "STARTVALUE", "ADJUSTABLE"}},
      {"PARAMETER_VALUES", "PARAMNAME", false, {"PARAMNAME", "STARTVALUE"}},
      {"MODEL_OUTPUT_FILES", "MODOUTFILE", true, {"MODOUTFILE", "INSTRUCTIONFILE", "CATEGORY"}},
  };
  return calls;
}

bool is_upper_case(const std::string& text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

bool ends_in_blank(const std::string& text) { return !text.empty() && text.back() == ' '; }

// The shape every chain of entries keeps: NUMBER counts the entries, each
// entry's LASTNODE is its last pair, groups have at most 12 characters,
// keyitems at most 40 in upper case, neither with trailing blanks (names
// are compared as they stand), values at most 2000.
void check_chain(const KeyItemListPtr& head, int number) {
  require(list_count(head) == number, "NUMBER does not count the entries");
  for (KeyItemList* entry = head.get(); entry; entry = entry->NEXTLIST.get()) {
    require(entry->GROUP.size() <= kGroupNameLength, "group name longer than 12");
    require(!ends_in_blank(entry->GROUP), "group name with trailing blanks");
    KeyItemNode* last = nullptr;
    for (KeyItemNode* node = entry->FIRSTNODE.get(); node; node = node->NEXTNODE.get()) {
      require(node->KEYWORD.size() <= kKeywordLength, "keyitem longer than 40");
      require(is_upper_case(node->KEYWORD), "keyitem not in upper case");
      require(!ends_in_blank(node->KEYWORD), "keyitem with trailing blanks");
      require(node->STRING.size() <= kValueLength, "value longer than 2000");
      last = node;
    }
    require(entry->LASTNODE == last, "LASTNODE is not the last pair");
  }
}

// A copy holds the same groups, keyitems and values.
void check_copy(const KeyItemListPtr& head) {
  KeyItemListPtr copy;
  UTL_COPYLIST(head, copy);
  KeyItemList* a = head.get();
  KeyItemList* b = copy.get();
  for (; a && b; a = a->NEXTLIST.get(), b = b->NEXTLIST.get()) {
    require(a->GROUP == b->GROUP, "copy changed a group");
    KeyItemNode* x = a->FIRSTNODE.get();
    KeyItemNode* y = b->FIRSTNODE.get();
    for (; x && y; x = x->NEXTNODE.get(), y = y->NEXTNODE.get())
      require(x->KEYWORD == y->KEYWORD && x->STRING == y->STRING, "copy changed a pair");
    require(!x && !y, "copy changed the number of pairs");
  }
  require(!a && !b, "copy changed the number of entries");
  UTL_RELEASELIST(copy);
}

}  // namespace
}  // namespace kalvorin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kalvorin;
  fuzz::start_input();
  RunContext& ctx = fuzz::input_context();
  std::vector<std::string_view> files =
      fuzz::split_files({reinterpret_cast<const char*>(data), size}, 2);
  fuzz::write_input("main.in", files[0]);
  fuzz::write_input("more.in", files[1]);
  if (ctx.units.open(IN, "main.in", FileStatus::kOld, FileAction::kRead) != 0) return 0;
  for (const fuzz::BlockCall& call : fuzz::block_calls()) {
    BlockEntries entries;
    bool read = fuzz::run_reader([&] {
      UTL_READBLOCK(ctx,
                    {.label = call.label,
                     .inunit = IN,
                     .iout = IOUT,
                     .keyitem = call.keyitem,
                     .required = call.required,
                     .default_order = call.columns},
                    entries);
    });
    if (!read) break;
    fuzz::check_chain(entries.head, entries.number);
    fuzz::check_copy(entries.head);
  }
  return 0;
}
