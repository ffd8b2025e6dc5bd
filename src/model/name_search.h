// Case-insensitive search of a name list with a hint: the same result as
// UTL_FINDNAME (the hinted entry, then the entries after it, then those
// before it, downwards), found through a hash index so that a look-up does
// not scan the list. Template and instruction processing look up every
// parameter space and value item this way.
#ifndef KALVORIN_MODEL_NAME_SEARCH_H_
#define KALVORIN_MODEL_NAME_SEARCH_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kalvorin {

class NameSearch {
 public:
  NameSearch() = default;
  explicit NameSearch(const std::vector<std::string>& names);
  // The index holds views into upper_: a copy would point into the
  // original, a move keeps the strings where they are.
  NameSearch(const NameSearch&) = delete;
  NameSearch& operator=(const NameSearch&) = delete;
  NameSearch(NameSearch&&) = default;
  NameSearch& operator=(NameSearch&&) = default;

  // Index (from 0) of NAME, which must be upper case without trailing
  // blanks, or -1. HINT (from 0) is where the search starts; it becomes the
  // index found and is unchanged when the name is absent.
  int find(std::string_view name, int& hint) const;

  int size() const { return static_cast<int>(upper_.size()); }

 private:
  // Made on the first look-up that the hint does not answer; a search is
  // used by one thread.
  void build_index() const;

  std::vector<std::string> upper_;
  // First index of each name; -1 - first index when the name occurs twice.
  mutable std::unordered_map<std::string_view, int> index_;
  mutable bool indexed_ = false;
};

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_NAME_SEARCH_H_
