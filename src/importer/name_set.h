// Names compared without regard to case, found in constant time: a control
// file may hold many thousands of observations.
#ifndef KALVORIN_IMPORTER_NAME_SET_H_
#define KALVORIN_IMPORTER_NAME_SET_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text_util.h"

namespace kalvorin::importer {

class NameSet {
 public:
  NameSet() = default;
  explicit NameSet(const std::vector<std::string>& names) {
    for (const std::string& name : names) insert(name);
  }
  // False when the name is there already.
  bool insert(std::string_view name) {
    return index_.emplace(to_upper(name), index_.size()).second;
  }
  bool contains(std::string_view name) const { return index_.count(to_upper(name)) > 0; }
  // The position at which the name was inserted, or npos.
  std::size_t find(std::string_view name) const {
    auto found = index_.find(to_upper(name));
    return found == index_.end() ? std::string::npos : found->second;
  }

 private:
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace kalvorin::importer

#endif  // KALVORIN_IMPORTER_NAME_SET_H_
