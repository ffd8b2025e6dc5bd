// Group defaults, merges, name checks, name search and the echo of a chain.
#include <algorithm>
#include <unordered_map>

#include "base/stop.h"
#include "base/text_util.h"
#include "input/filters.h"
#include "input/number_format.h"
#include "platform/output.h"

namespace kalvorin {
namespace {

// GROUP of an entry: its last GROUPNAME pair (12 characters, upper case),
// else the default group.
void assign_group(KeyItemList& entry, std::string_view defgroup) {
  // The default name is cut and trimmed but keeps its case, while a GROUPNAME value is put in
  // upper case. That is why the group search in UTL_GROUPLIST compares through same_upper.
  entry.GROUP = trim_right(defgroup.substr(0, std::min(defgroup.size(), kGroupNameLength)));
  for (KeyItemNode* node = entry.FIRSTNODE.get(); node; node = node->NEXTNODE.get())
    if (node->KEYWORD == "GROUPNAME")
      entry.GROUP = trim_right(
          to_upper(node->VALUE.substr(0, kGroupNameLength)));
}

// Inserts copies of every pair of `group` right after the first pair of `item`.
void insert_group_pairs(KeyItemList& item, const KeyItemList& group) {
  // The copies form a chain of their own because one group can serve several items, and each item
  // needs separate nodes to link. Items a, b, c with group pairs x, y become a, x, y, b, c, so the
  // first pair, which UTL_MERGELIST uses as the key, stays first.
  KeyItemList copies;
  for (KeyItemNode* node = group.FIRSTNODE.get(); node; node = node->NEXTNODE.get())
    UTL_ADDNODE(node->KEYWORD, copies, node->STRING);
  if (!copies.FIRSTNODE) return;
  if (!item.FIRSTNODE) {
    item.FIRSTNODE = std::move(copies.FIRSTNODE);
    item.LASTNODE = copies.LASTNODE;
    return;
  }
  KeyItemNode* first = item.FIRSTNODE.get();
  // The item's old tail must move behind the copies before the first pair's link is overwritten,
  // or the pairs after the first would be lost.
  copies.LASTNODE->NEXTNODE = std::move(first->NEXTNODE);
  // An item of one pair now ends with the copies. LASTNODE has to follow, since UTL_MERGELIST
  // appends there.
  if (item.LASTNODE == first) item.LASTNODE = copies.LASTNODE;
  first->NEXTNODE = std::move(copies.FIRSTNODE);
}

// The value of ENTRY's first pair as the merge compares it: at most 2000
// characters, without trailing blanks, in upper case.
std::string upper_first_value(const KeyItemList& entry) {
  // The entry must have at least one pair; UTL_MERGELIST tests this before each call.
  const std::string_view value(entry.FIRSTNODE->STRING);
  return to_upper(trim_right_view(value.substr(0, kValueLength)));
}

// Callers count errors over a whole pass and call this at the end, so one run reports every
// problem before it stops. With no errors nothing is written.
void stop_on_errors(RunContext& ctx, int iout, int errors, const char* routine) {
  if (errors == 0) return;
  write_line(ctx, iout, "");
  write_line(ctx, iout, " " + edit_I(errors, 5) + " Error(s) -- STOP EXECUTION (" + routine + ")");
  UTL_STOP(ctx);
}

// Plain ASCII ranges, so that the answer does not depend on the locale as std::isalpha would.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_name_character(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == ':' || c == '&' ||
         c == '#' || c == '@';
}

}  // namespace

// Gives each item and group its group name, refuses repeated group names, then copies the pairs of
// the matching group into each item. At most ngroups groups and nitems items are taken from the
// chains. An item without a matching group passes only if it is in the default group.
void UTL_GROUPLIST(RunContext& ctx, std::string_view defgroup, const KeyItemListPtr& grouphead,
                   int iout, const KeyItemListPtr& itemhead, int ngroups, int nitems) {
  int errors = 0;
  int n = 0;
  for (KeyItemList* item = itemhead.get(); item && n < nitems; item = item->NEXTLIST.get(), ++n)
    assign_group(*item, defgroup);

  std::vector<KeyItemList*> groups;
  for (KeyItemList* group = grouphead.get(); group && static_cast<int>(groups.size()) < ngroups;
       group = group->NEXTLIST.get()) {
    assign_group(*group, defgroup);
    groups.push_back(group);
  }
  // Each pair of groups is compared once, so a name used three times gives three messages.
  for (std::size_t i = 0; i < groups.size(); ++i)
    for (std::size_t j = i + 1; j < groups.size(); ++j)
      if (groups[i]->GROUP == groups[j]->GROUP) {
        write_line(ctx, iout, " *** ERROR: Group name \"" + groups[i]->GROUP + "\" repeated");
        ++errors;
      }

  if (nitems <= 0) {
    write_line(ctx, iout, " *** ERROR: No lists to process");
    ++errors;
  } else {
    n = 0;
    for (KeyItemList* item = itemhead.get(); item && n < nitems; item = item->NEXTLIST.get(), ++n) {
      auto match = std::find_if(groups.begin(), groups.end(), [&](const KeyItemList* group) {
        return same_upper(group->GROUP, item->GROUP);
      });
      if (match != groups.end()) {
        insert_group_pairs(*item, **match);
      } else if (!same_upper(item->GROUP, defgroup)) {
        write_line(ctx, iout, " *** ERROR: \"" + item->GROUP + "\" group not defined");
        ++errors;
      }
    }
  }
  stop_on_errors(ctx, iout, errors, "UTL_GROUPLIST");
}

// Appends the pairs of each source to the target whose first value is the same, ignoring case and
// trailing blanks. A source without a match is an error; a target without a source stays as it is.
void UTL_MERGELIST(RunContext& ctx, std::string_view targetlabel, std::string_view sourcelabel,
                   const KeyItemListPtr& targethead, const KeyItemListPtr& sourcehead, int iout) {
  // The first target of each key, so that a block of many values is not
  // matched by a walk of the targets for each one. Merging appends pairs
  // and changes no target's first one.
  std::unordered_map<std::string, KeyItemList*> targets;
  // emplace leaves an existing key alone, so of several targets with equal keys the first in the
  // chain receives the pairs.
  for (KeyItemList* target = targethead.get(); target; target = target->NEXTLIST.get())
    if (target->FIRSTNODE) targets.emplace(upper_first_value(*target), target);
  int errors = 0;
  for (KeyItemList* source = sourcehead.get(); source; source = source->NEXTLIST.get()) {
    // Without a first pair there is no key to match, so the source is passed over without an
    // error.
    if (!source->FIRSTNODE) continue;
    const auto found = targets.find(upper_first_value(*source));
    KeyItemList* target = found == targets.end() ? nullptr : found->second;
    if (target) {
      // The source's pairs are linked, not copied.
      target->LASTNODE->NEXTNODE = source->FIRSTNODE;
      // A second source with the same key is then linked after this one instead of replacing it.
      target->LASTNODE = source->LASTNODE;
    } else {
      const std::string key = trim_right(source->FIRSTNODE->STRING.substr(0, kValueLength));
      write_line(
          ctx, iout,
          " Error: Match for item \"" + key + "\" in block \"" + trim_right(sourcelabel) + "\"");
      write_line(ctx, iout, " not found in block \"" + trim_right(targetlabel) + "\"");
      ++errors;
    }
  }
  stop_on_errors(ctx, iout, errors, "UTL_MERGELIST");
}

bool complies_with_naming_rule(std::string_view name) {
  return !name.empty() && is_letter(name[0]) &&
         std::all_of(name.begin() + 1, name.end(), is_name_character);
}

// Trims the names in place and skips blank ones. All bad names are reported before the stop.
void UTL_CHECK_NAMES(RunContext& ctx, int iout, int n, std::vector<std::string>& names) {
  int errors = 0;
  for (int i = 0; i < n && i < static_cast<int>(names.size()); ++i) {
    std::string& name = names[static_cast<std::size_t>(i)];
    if (is_blank(name)) continue;
    name = trim(name);
    if (!complies_with_naming_rule(name)) {
      write_line(
          ctx, iout,
          " ERROR: Name \"" + name + "\" does not comply with naming convention (UTL_CHECK_NAMES)");
      ++errors;
    }
  }
  if (errors > 0) UTL_STOP(ctx);
}

void UTL_CASETRANS(RunContext& ctx, std::string& text, std::string_view mode) {
  if (mode == "lo") {
    text = to_lower(text);
  } else if (mode == "hi") {
    text = to_upper(text);
  } else {
    UTL_PROGRAMMER_ERROR(ctx, "UTL_CASETRANS");
  }
}

// Positions are 1-based. The search runs from the hint up to n, then down from the hint to 1: with
// n = 5 and hint 3 the order is 3, 4, 5, 2, 1. A match becomes the next hint, which makes lookups
// in list order quick. The caller's name is left in upper case even when nothing matches.
void UTL_FINDNAME(int& notfound, int n, int& ihint, const std::vector<std::string>& names,
                  std::string& name) {
  // Keeps the index i - 1 inside the vector when the caller's count is larger than it.
  n = std::min(n, static_cast<int>(names.size()));
  if (ihint < 1 || ihint > n) ihint = 1;
  name = to_upper(name);  // as UTL_CASETRANS "hi"
  notfound = 1;
  if (n < 1) return;
  auto matches = [&](int i) { return same_upper(names[static_cast<std::size_t>(i - 1)], name); };
  for (int i = ihint; i <= n; ++i)
    if (matches(i)) {
      ihint = i;
      notfound = 0;
      return;
    }
  for (int i = ihint - 1; i >= 1; --i)
    if (matches(i)) {
      ihint = i;
      notfound = 0;
      return;
    }
}

void UTL_WRITELIST(RunContext& ctx, const KeyItemListPtr& head, int iout) {
  for (KeyItemList* entry = head.get(); entry; entry = entry->NEXTLIST.get()) {
    write_line(ctx, iout, "");
    // The heading puts 8 + 33 = 41 characters before "Value", matching the rows: a blank, 38 for
    // the keyword and two blanks.
    write_line(ctx, iout,
               " Keyword" + std::string(33, ' ') + "Value" + std::string(8, ' ') +
                   "Group = " + fit(entry->GROUP, kGroupNameLength));
    write_line(ctx, iout, " " + std::string(38, '-') + "  " + std::string(38, '-'));
    for (KeyItemNode* node = entry->FIRSTNODE.get(); node; node = node->NEXTNODE.get())
      write_line(ctx, iout, " " + fit(node->KEYWORD, 38) + "  " + node->STRING);
    write_line(ctx, iout, " " + std::string(78, '-'));
  }
}

}  // namespace kalvorin
