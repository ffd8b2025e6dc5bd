// Deferred conversion of value texts.
#include "model/value_tokens.h"

#include <algorithm>
#include <atomic>

#include "input/number_reader.h"

namespace kalvorin {

void ValueTokens::clear() {
  texts_.clear();
  ends_.clear();
  sources_.clear();
}

void ValueTokens::add(std::string_view text, const ValueSource& source) {
  texts_.append(text);
  ends_.push_back(static_cast<std::uint32_t>(texts_.size()));
  sources_.push_back(source);
}

std::size_t ValueTokens::convert_range(std::size_t first, std::size_t last) {
  const std::string_view texts(texts_);
  std::size_t start = first == 0 ? 0 : ends_[first - 1];
  for (std::size_t k = first; k < last; ++k) {
    if (!read_real_token(texts.substr(start, ends_[k] - start), values_[k])) return k;
    start = ends_[k];
  }
  return last;
}

std::size_t ValueTokens::convert(ThreadTeam* team) {
  const std::size_t count = size();
  values_.resize(count);
  if (team == nullptr || team->size() < 2 || count == 0) return convert_range(0, count);
  // Each member stops at its own first failure; the lowest one is the first
  // in file order, whatever the members after it found.
  std::atomic<std::size_t> first_failure{count};
  team->run([&](unsigned member) {
    const IndexRange range = member_range(count, member, team->size());
    const std::size_t failed = convert_range(range.first, range.last);
    if (failed == range.last) return;
    std::size_t seen = first_failure.load(std::memory_order_relaxed);
    while (failed < seen && !first_failure.compare_exchange_weak(seen, failed)) {
    }
  });
  return first_failure.load();
}

}  // namespace kalvorin
