// The number texts of a stretch of value lines, gathered by one sequential
// pass over the model output and converted after it, on several threads when
// a team is given. The texts are copied, as the lines they came from do not
// outlive the next read.
#ifndef KALVORIN_MODEL_VALUE_TOKENS_H_
#define KALVORIN_MODEL_VALUE_TOKENS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread_team.h"

namespace kalvorin {

// Where a value came from, for its store and for the message when its text
// does not read.
struct ValueSource {
  int instruction_line = 0;  // from 0
  int observation = 0;       // index (from 0) of the value it fills
  long file_line = 0;        // line of the model output file
};

class ValueTokens {
 public:
  void clear();
  void add(std::string_view text, const ValueSource& source);
  std::size_t size() const { return sources_.size(); }
  const ValueSource& source(std::size_t k) const { return sources_[k]; }
  double value(std::size_t k) const { return values_[k]; }

  // Converts every text as read_real_token does, on TEAM when given (its
  // members take contiguous ranges). The index of the first text that does
  // not read, or size() when all do; values after it are not to be used.
  std::size_t convert(ThreadTeam* team);

 private:
  // The first failure among texts FIRST to LAST, or LAST.
  std::size_t convert_range(std::size_t first, std::size_t last);

  std::string texts_;                   // every text, one after another
  std::vector<std::uint32_t> ends_;     // end of text k in texts_
  std::vector<ValueSource> sources_;
  std::vector<double> values_;
};

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_VALUE_TOKENS_H_
