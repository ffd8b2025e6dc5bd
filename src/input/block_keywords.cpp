// The KEYWORDS block format: keyitem=value pairs, an entry starting at each
// line whose first pair has the block's keyitem.
#include <string>

#include "base/stop.h"
#include "base/text_util.h"
#include "input/block_formats.h"
#include "input/keyword_tables.h"
#include "input/number_format.h"
#include "input/words.h"
#include "platform/output.h"

namespace kalvorin {
namespace {

// Key of a single-entry block: no upper-case token can contain it, so no
// later pair starts a new entry.
constexpr const char* kNoKey = "unlikelycharacterstring";

// The state of one KEYWORDS read.
struct KeywordsRead {
  BlockRead& block;
  std::string search_key;  // keyitem followed by "="
  bool ended = false;      // the END line (or the end of the file) has been reached
};

// The upper-case word after an END token, compared with the label.
bool end_names_label(BlockRead& block, int nextcol) {
  WordCursor cursor{block.line, nextcol};
  UTL_NEXTWORD(block.ctx, {}, cursor);
  return block_word(cursor.word()) == block.label;
}

// The next token of the current line, squeezed; `nerr` counts its errors,
// which are written to `iout` unless it is negative.
std::string next_pair_token(BlockRead& block, int& nextcol, int& nerr, int iout) {
  WordCursor cursor{block.line, nextcol};
  std::string token = UTL_NEXTTOKEN(block.ctx, {iout, 0, false, block.inunit}, cursor, nerr);
  nextcol = cursor.nextcol;
  UTL_SQUEEZE_EQUALS(token);
  return token;
}

// Reads forward to the line that starts the first entry.
void UTL_FINDLISTSTART(KeywordsRead& read) {
  BlockRead& block = read.block;
  while (true) {
    UTL_NEXTLINE(block.ctx, block.inunit, block.iout, block.line);
    if (is_blank(block.line)) {
      read.ended = true;
      return;
    }
    UTL_SQUEEZE_EQUALS(block.line);
    int nextcol = 1;
    int nerr = 0;
    // Quote errors are not reported here: a line passed over is dropped
    // without a message, and the line that starts the entry is read again.
    const std::string token = to_upper(next_pair_token(block, nextcol, nerr, -1));
    if (token == "END") {
      if (end_names_label(block, nextcol)) {
        read.ended = true;
        return;
      }
      continue;
    }
    if (block.keyitem == "*") {
      std::size_t equals = token.find('=');
      if (equals != std::string::npos && equals > 0) {
        read.search_key = kNoKey;
        return;
      }
    }
    if (token.starts_with(read.search_key)) return;
  }
}

// Reads the pairs of one entry into the chain's last entry, starting at the
// current line. False when the file ends before the END line.
bool UTL_READLIST(KeywordsRead& read) {
  BlockRead& block = read.block;
  KeyItemList& entry = *block.entries->tail;
  int pairs = 0;
  int line_pairs = 0;
  int nerr = 0;
  bool found_end = true;
  int nextcol = 1;
  UTL_SQUEEZE_EQUALS(block.line);

  while (true) {
    std::string token = next_pair_token(block, nextcol, nerr, block.iout);
    const std::string upper = to_upper(token);
    std::size_t equals = token.find('=');
    std::string value = equals == std::string::npos ? std::string() : token.substr(equals + 1);
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);

    if (pairs > 0 && upper.find(read.search_key) != std::string::npos) {
      if (line_pairs > 0) {
        write_line(block.ctx, block.iout,
                   " *** ERROR: Keyitem " + block.keyitem + " out of place in block " +
                       block.label + ": " + token);
        ++nerr;
      }
      break;
    }
    if (upper == "END") {
      if (end_names_label(block, nextcol)) {
        read.ended = true;
        break;
      }
      end_label_mismatch(block, "UTL_READLIST");
    }

    bool next_line = is_blank(token);
    if (!next_line && equals != std::string::npos && equals > 0) {
      if (equals + 1 < token.size()) {
        if (has_control_character(value)) {
          report_control_character(block, block.inunit, upper.substr(0, equals));
          ++nerr;
          continue;
        }
        warn_unknown_keyword(block, block.inunit, upper.substr(0, equals));
        UTL_ADDNODE(upper.substr(0, equals), entry, value);
        ++pairs;
        ++line_pairs;
        continue;
      }
      // A keyitem without a value: the rest of the line is not read.
      if (upper == read.search_key) {
        write_line(block.ctx, block.iout,
                   " *** ERROR: No value following \"" + read.search_key + "\" in " + block.label +
                       " block");
        ++nerr;
      }
      next_line = true;
    }
    if (!next_line) continue;

    UTL_NEXTLINE(block.ctx, block.inunit, block.iout, block.line);
    if (is_blank(block.line)) {
      write_line(block.ctx, block.iout,
                 " *** ERROR: Did not find \"END " + block.label + "\" -- (UTL_READLIST)");
      read.ended = true;
      found_end = false;
      break;
    }
    UTL_SQUEEZE_EQUALS(block.line);
    nextcol = 1;
    line_pairs = 0;
  }

  if (nerr > 0) {
    write_line(block.ctx, block.iout,
               std::string(" ").append(edit_I(nerr, 5)) +
                   " Errors found -- STOP EXECUTION (UTL_READLIST)");
    UTL_STOP(block.ctx);
  }
  return found_end;
}

void write_warning_box(const BlockRead& block) {
  const std::string stars(65, '*');
  auto boxed = [](const std::string& text) {
    // The closing "*" stands in the box's 65th column when the text fits.
    return " *" + text + std::string(text.size() < 63 ? 63 - text.size() : 0, ' ') + "*";
  };
  write_lines(
      block.ctx, block.iout,
      {"", " " + stars, boxed("  WARNING: Expected to find keyitem \"" + block.keyitem + "\""),
       boxed("    in input block labeled \"" + block.label + "\""),
       boxed("    for which blockformat = KEYWORDS (the default),"),
       boxed("    but keyitem \"" + block.keyitem + "\" was not found."),
       boxed("  Is blockformat specified correctly?"), " " + stars, ""});
}

}  // namespace

void UTL_READBLOCKKEYS(BlockRead& block) {
  KeywordsRead read{block, block.keyitem + "=", false};
  const int number_before = block.entries->number;
  UTL_FINDLISTSTART(read);
  while (!read.ended) {
    UTL_NEWLIST("", block.entries->head, block.entries->tail);
    block.entries->tail->BLOCK = known_block_label(block.label);
    if (!UTL_READLIST(read)) {
      write_line(block.ctx, block.iout, " Error reading " + block.label + " block");
      UTL_STOP(block.ctx);
    }
    ++block.entries->number;
  }
  if (block.entries->number == number_before && block.ctx.VERBOSE >= 1) write_warning_box(block);
}

}  // namespace kalvorin
