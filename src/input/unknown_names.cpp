// Warnings for block labels and keywords that no reader of this program
// takes: the block or pair is still passed over, but the user learns of it.
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/line_reads.h"
#include "base/text_util.h"
#include "input/block_formats.h"
#include "input/block_reader.h"
#include "input/keyword_tables.h"
#include "input/words.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

std::string suggestion(std::string_view name, const std::vector<std::string_view>& known) {
  const std::string nearest = nearest_name(name, known);
  return nearest.empty() ? std::string() : "; did you mean " + nearest + "?";
}

// Reads the word after BEGIN (upper case) when LINE is a BEGIN line.
bool begin_label(RunContext& ctx, std::string line, std::string& label) {
  std::vector<std::string> words = leading_words(ctx, line, 2);
  if (block_word(words[0]) != "BEGIN") return false;
  label = block_word(words[1]);
  return true;
}

}  // namespace

void warn_unknown_keyword(const BlockRead& block, int unit, std::string_view keyword) {
  const std::string key = block_word(keyword);
  if (is_known_keyword(block.label, key)) return;
  write_warning(block.ctx, "unknown keyword \"" + key + "\" in block " + block.label + " " +
                               line_place(block.ctx, unit) + " is not read" +
                               suggestion(key, keywords_of(block.label)));
}

void warn_unknown_block(RunContext& ctx, std::string_view label, int unit) {
  if (label.empty() || is_known_block(label)) return;
  const auto blocks = known_blocks();
  write_warning(ctx,
                "unknown block \"" + std::string(label) + "\" " + line_place(ctx, unit) +
                    " is not read" +
                    suggestion(label, std::vector<std::string_view>(blocks.begin(), blocks.end())));
}

void warn_unread_blocks(RunContext& ctx, int inunit) {
  std::string line;
  std::string label;
  while (kalvorin::read_line(ctx, inunit, line, kInputLineLength) == ReadStatus::kOk) {
    if (begin_label(ctx, line, label)) warn_unknown_block(ctx, label, inunit);
  }
}

}  // namespace kalvorin
