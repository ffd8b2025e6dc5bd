// Hinted case-insensitive name search through a hash index.
#include "model/name_search.h"

#include "base/text_util.h"

namespace kalvorin {

NameSearch::NameSearch(const std::vector<std::string>& names) {
  upper_.reserve(names.size());
  for (const std::string& name : names) upper_.push_back(to_upper(trim_right(name)));
}

void NameSearch::build_index() const {
  index_.reserve(upper_.size());
  for (int i = 0; i < static_cast<int>(upper_.size()); ++i) {
    auto [it, inserted] = index_.emplace(upper_[i], i);
    if (!inserted && it->second >= 0) it->second = -1 - it->second;
  }
  indexed_ = true;
}

int NameSearch::find(std::string_view name, int& hint) const {
  const int n = size();
  if (n == 0) return -1;
  int start = (hint < 0 || hint >= n) ? 0 : hint;
  // The hinted entry and the one after it are the first two that the search
  // order tries: names looked up in the list's own order go no further.
  for (int i = start; i <= start + 1 && i < n; ++i) {
    if (upper_[i] == name) {
      hint = i;
      return i;
    }
  }
  if (!indexed_) build_index();
  auto it = index_.find(name);
  if (it == index_.end()) return -1;
  if (it->second >= 0) {
    hint = it->second;
    return it->second;
  }
  // A name held twice: which one is found depends on the hint.
  for (int i = start; i < n; ++i) {
    if (upper_[i] == name) return hint = i;
  }
  for (int i = start - 1; i >= 0; --i) {
    if (upper_[i] == name) return hint = i;
  }
  return -1;
}

}  // namespace kalvorin
