// The three block formats behind UTL_READBLOCK and the helpers they share.
// Internal to the block reader.
#ifndef KALVORIN_INPUT_BLOCK_FORMATS_H_
#define KALVORIN_INPUT_BLOCK_FORMATS_H_

#include <string>
#include <string_view>
#include <vector>

#include "input/block_reader.h"
#include "input/key_item_list.h"

namespace kalvorin {

// One call of UTL_READBLOCK: its request, with the label and keyitem in
// upper case, the entries it appends to, and the current line of the input
// unit.
struct BlockRead {
  explicit BlockRead(RunContext& context) : ctx(context) {}

  RunContext& ctx;
  int ndefault = 0;
  std::string label;    // upper case, at most 40 characters
  std::string keyitem;  // upper case, at most 40 characters
  const std::vector<std::string>* defaultorder = nullptr;
  int inunit = 0;
  int iout = 0;
  BlockEntries* entries = nullptr;
  std::string line;  // the line that ended the block, once a format reader returns
};

// The first `count` words of LINE (quotes honoured), each cut to 40
// characters; missing words are empty.
std::vector<std::string> leading_words(RunContext& ctx, std::string& line, int count);

// Upper case of a word of a BEGIN, END or header line, cut to 40.
std::string block_word(std::string_view word);

// True when LINE is "END <label>" (any case).
bool is_end_line(RunContext& ctx, std::string& line, const std::string& label);

// "(file \"{name}\", line {n})" for the line last read from UNIT.
std::string line_place(const RunContext& ctx, int unit);

// True when TEXT holds a control character other than a tab. No value of an
// input file is meant to, and a file name with one (a NUL above all) would
// open another file than the one named.
bool has_control_character(std::string_view text);

// Writes the error for a value of KEYITEM that holds a control character,
// naming the block and the line of UNIT it stands on. The caller counts it.
void report_control_character(const BlockRead& block, int unit, std::string_view keyitem);

// Writes each text as a line to IOUT.
void write_lines(RunContext& ctx, int iout, std::initializer_list<std::string_view> texts);

// The line as the messages show it: one leading blank, no trailing blanks.
std::string shown_line(const std::string& line);

// Stops on an END line that names another block; ROUTINE is the reader.
[[noreturn]] void end_label_mismatch(const BlockRead& block, std::string_view routine);

// Warns on standard error when KEYWORD is not read from the block, naming
// the line last read from UNIT and the nearest known keyword.
void warn_unknown_keyword(const BlockRead& block, int unit, std::string_view keyword);

// Warns when LABEL (upper case) names no block this program reads.
void warn_unknown_block(RunContext& ctx, std::string_view label, int unit);

// Reads the entries of a KEYWORDS block; leaves the END line in block.line.
void UTL_READBLOCKKEYS(BlockRead& block);

// Reads the entries of a TABLE block; leaves the END line in block.line.
void UTL_READBLOCKTABLE(BlockRead& block);

// Reads the blocks of the files named in a FILES block, each as REQUEST
// asks but from the file and required there.
void UTL_READBLOCKFILES(BlockRead& block, const BlockRequest& request);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_BLOCK_FORMATS_H_
