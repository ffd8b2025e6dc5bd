// Single-value and list filters: keyitem values into typed variables.
#include "input/filters.h"

#include <algorithm>

#include "base/diagnostics.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/free_value.h"
#include "input/keyword_tables.h"
#include "platform/output.h"

namespace kalvorin {
namespace {

// Looks up keyword pairs in the linked entries of a block and stores their values in typed
// variables or arrays. The single-value filters pick one entry with entry_or_stop, the list
// filters follow NEXTLIST from a first entry, and both then follow NEXTNODE and compare KEYWORD
// with the key made by upper_key. When a keyword occurs more than once, a later usable value
// replaces an earlier one. A bad number stops the run in a single-value filter, but in a list
// filter it is reported, counted in nerr and passed over.
std::string upper_key(std::string_view keyitem) {
  std::string key = to_upper(trim_right_view(keyitem));
  // Keywords are compared with ==, so the name asked for is cut as well: a longer one matches by
  // its first kKeywordLength characters.
  if (key.size() > kKeywordLength) key.resize(kKeywordLength);
  return key;
}

// A reader takes only keywords that the keyword tables list for the block
// the entry was read from: the tables are what the unknown-name warnings
// and the keyword reference go by, so a keyword read without its line
// there is a programming error, caught by every test that reads it.
void require_tabled(RunContext& ctx, const KeyItemList* entry, const std::string& key,
                    const char* routine) {
  if (!entry || entry->BLOCK.empty() || is_known_keyword(entry->BLOCK, key)) return;
  write_error_line(ctx, "keyword " + key + " of block " + std::string(entry->BLOCK) +
                            " is read but missing from the keyword tables");
  UTL_PROGRAMMER_ERROR(ctx, routine);
}

// The result is a view into the node's own text, so it must not outlive the node.
std::string_view value40(const KeyItemNode& node) { return trim_right_view(node.VALUE); }

KeyItemList& entry_or_stop(RunContext& ctx, const KeyItemListPtr& head, int iout, int list,
                           const char* routine) {
  KeyItemList* entry = list_entry(head, std::max(list, 1));
  if (!entry) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " *** PROGRAMMER ERROR: LIST exceeds number of lists ");
    write_line(ctx, iout, std::string(" -- STOP EXECUTION (") + routine + ")");
    UTL_STOP(ctx);
  }
  return *entry;
}

void write_conversion(RunContext& ctx, int iout, const char* severity, const KeyItemNode& node,
                      const char* type, const char* routine) {
  write_line(ctx, iout, "");
  write_line(ctx, iout,
             std::string(" *** ") + severity + ": For keyword \"" + trim_right(node.KEYWORD) +
                 "\" the value \"" + std::string(value40(node)) + "\"");
  write_line(ctx, iout, std::string(" can't be interpreted as ") + type + " -- (" + routine + ")");
}

// What a single-value filter looks for and how it reports a failure.
struct SingleFilter {
  int iout;
  std::string_view keyitem;
  int list;
  const char* type;     // the type named in the conversion messages
  const char* routine;  // the filter named in the messages
  bool blank_after;     // a blank line after each conversion message
};

// The common walk of the numeric and logical single-value filters. TARGET
// takes each value that converts, so it holds the last one even when a
// later value stops the run.
template <typename T, typename Convert>
void filter_single(RunContext& ctx, const KeyItemListPtr& head, const SingleFilter& request,
                   T& target, Convert convert) {
  const auto [iout, keyitem, list, type, routine, blank_after] = request;
  KeyItemList& entry = entry_or_stop(ctx, head, iout, list, routine);
  const std::string key = upper_key(keyitem);
  require_tabled(ctx, &entry, key, routine);
  const KeyItemNode* failed = nullptr;
  for (KeyItemNode* node = entry.FIRSTNODE.get(); node; node = node->NEXTNODE.get()) {
    if (node->KEYWORD != key) continue;
    T value{};
    if (convert(*node, value)) {
      target = value;
      failed = nullptr;
    } else {
      if (ctx.VERBOSE >= 1) {
        write_conversion(ctx, iout, "WARNING", *node, type, routine);
        if (blank_after) write_line(ctx, iout, "");
      }
      failed = node;
    }
  }
  if (failed) {
    write_conversion(ctx, iout, "ERROR", *failed, type, routine);
    if (blank_after) write_line(ctx, iout, "");
    UTL_STOP(ctx);
  }
}

// The common walk of the list filters; `convert` returns false on a value
// that does not convert.
template <typename Store>
FilterCounts filter_list(RunContext& ctx, const KeyItemListPtr& head, const ListColumn& column,
                         Store store) {
  FilterCounts counts;
  const std::string key = upper_key(column.keyitem);
  int index = std::max(column.start, 1);
  KeyItemList* entry = list_entry(head, std::max(column.firstlist, 1));
  require_tabled(ctx, entry, key, "UTL_FILTERLIST");
  for (; entry; entry = entry->NEXTLIST.get(), ++index) {
    if (index > column.ndim) {
      // The entries from this one on have no element.
      for (; entry; entry = entry->NEXTLIST.get()) ++counts.noverflow;
      return counts;
    }
    for (KeyItemNode* node = entry->FIRSTNODE.get(); node; node = node->NEXTNODE.get())
      if (node->KEYWORD == key && !store(*node, static_cast<std::size_t>(index - 1))) ++counts.nerr;
  }
  return counts;
}

void write_list_error(RunContext& ctx, int iout, const KeyItemNode& node, const char* tail) {
  write_line(ctx, iout, "");
  write_line(ctx, iout,
             " *** ERROR: For keyword \"" + trim_right(node.KEYWORD) + "\" the value \"" +
                 std::string(value40(node)) + "\"");
  write_line(ctx, iout, tail);
}

}  // namespace

void UTL_FILTER_I(RunContext& ctx, const KeyItemListPtr& head, int iout, std::string_view keyitem,
                  int& ivar, int list) {
  filter_single(
      ctx, head, {iout, keyitem, list, "an INTEGER", "UTL_FILTER_I", false}, ivar,
      [](const KeyItemNode& node, int& value) { return read_free_integer(node.VALUE, value); });
}

void UTL_FILTER_D(RunContext& ctx, const KeyItemListPtr& head, int iout, std::string_view keyitem,
                  double& dvar, int list) {
  filter_single(
      ctx, head, {iout, keyitem, list, "a DOUBLE PRECISION", "UTL_FILTER_D", false}, dvar,
      [](const KeyItemNode& node, double& value) { return read_free_real(node.VALUE, value); });
}

void UTL_FILTER_L(RunContext& ctx, const KeyItemListPtr& head, int iout, std::string_view keyitem,
                  bool& lvar, int list) {
  filter_single(ctx, head, {iout, keyitem, list, "a LOGICAL", "UTL_FILTER_L", true}, lvar,
                [](const KeyItemNode& node, bool& value) {
                  std::string_view text(node.STRING);
                  return read_logical_word(text.substr(0, std::min(text.size(), kKeywordLength)),
                                           value);
                });
}

void UTL_FILTER_C(RunContext& ctx, const KeyItemListPtr& head, int iout, std::string_view keyitem,
                  std::string& cvar, int list, std::size_t cvar_length) {
  KeyItemList& entry = entry_or_stop(ctx, head, iout, list, "UTL_FILTER_C");
  const std::string key = upper_key(keyitem);
  require_tabled(ctx, &entry, key, "UTL_FILTER_C");
  for (KeyItemNode* node = entry.FIRSTNODE.get(); node; node = node->NEXTNODE.get())
    if (node->KEYWORD == key)
      cvar = trim_right(node->STRING.substr(0, std::min(node->STRING.size(), cvar_length)));
}

FilterCounts UTL_FILTERLIST_I(RunContext& ctx, const KeyItemListPtr& head, int iout,
                              const ListColumn& column, std::vector<int>& iarray) {
  return filter_list(ctx, head, column, [&](const KeyItemNode& node, std::size_t i) {
    int value = 0;
    if (read_free_integer(node.VALUE, value)) {
      iarray[i] = value;
      return true;
    }
    write_list_error(ctx, iout, node,
                     " can't be interpreted as an INTEGER -- STOP EXECUTION (UTL_FILTERLIST_I)");
    return false;
  });
}

FilterCounts UTL_FILTERLIST_D(RunContext& ctx, const KeyItemListPtr& head, int iout,
                              const ListColumn& column, std::vector<double>& darray) {
  return filter_list(ctx, head, column, [&](const KeyItemNode& node, std::size_t i) {
    double value = 0.0;
    if (read_free_real(node.VALUE, value)) {
      darray[i] = value;
      return true;
    }
    write_list_error(
        ctx, iout, node,
        " can't be interpreted as a DOUBLE PRECISION -- STOP EXECUTION (UTL_FILTERLIST_D)");
    return false;
  });
}

FilterCounts UTL_FILTERLIST_L(RunContext& ctx, const KeyItemListPtr& head, const ListColumn& column,
                              std::vector<bool>& larray) {
  // A value that is no logical word leaves its element as it is.
  return filter_list(ctx, head, column, [&](const KeyItemNode& node, std::size_t i) {
    bool value = false;
    if (read_logical_word(node.VALUE, value)) larray[i] = value;
    return true;
  });
}

FilterCounts UTL_FILTERLIST_C(RunContext& ctx, const KeyItemListPtr& head, const ListColumn& column,
                              std::vector<std::string>& carray) {
  return filter_list(ctx, head, column, [&](const KeyItemNode& node, std::size_t i) {
    carray[i] = trim_right(node.STRING.substr(0, std::min(node.STRING.size(), column.length)));
    return true;
  });
}

}  // namespace kalvorin
