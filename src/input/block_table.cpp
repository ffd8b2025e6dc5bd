// The TABLE block format: a header line, optional column labels, and rows
// read from the block or from data files.
#include <algorithm>
#include <string>
#include <vector>

#include "base/line_reads.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/block_formats.h"
#include "input/keyword_tables.h"
#include "input/number_format.h"
#include "input/number_reader.h"
#include "input/words.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

constexpr std::size_t kHeaderWordLength = 40;
constexpr std::size_t kDataFileNameLength = 40;

// The header of a table and what the rows need from it.
struct Table {
  int nrow = 0;
  int ncol = 0;
  bool columnlabels = false;
  int datafiles = 0;
  bool group_option = false;
  std::string group_option_value;
  std::vector<std::string> labels;  // upper case
  int key_column = -1;              // from 0
  int group_column = -1;            // from 0, or -1
  int errors = 0;                   // row errors counted
  // The row being read, kept from row to row for their memory.
  std::string line;
  std::vector<std::string> values;
};

enum class RowResult { kRow, kEnd, kError };

// Reads the integer after the "=" of a header word; stops the run when it
// is not one, naming the word and where it stands.
int header_number(const BlockRead& block, const std::string& word) {
  std::string value = word.substr(word.find('=') + 1);
  int number = 0;
  if (!is_blank(value) && read_integer_field(value, number)) return number;
  write_lines(
      block.ctx, block.iout,
      {"",
       " *** ERROR: The value of \"" + word + "\" in the " + block.label +
           " block is not an integer",
       " " + line_place(block.ctx, block.inunit) + " -- STOP EXECUTION (UTL_READBLOCKTABLE)"});
  UTL_STOP(block.ctx);
}

// False when the file ends before the header.
bool read_header(BlockRead& block, Table& table) {
  UTL_NEXTLINE(block.ctx, block.inunit, block.iout, block.line);
  if (is_blank(block.line)) return false;
  UTL_SQUEEZE_EQUALS(block.line);
  WordCursor cursor{block.line};
  while (true) {
    // An unmatched quote is counted with the rows' errors, so that the run
    // stops once the whole table has been read.
    std::string token =
        UTL_NEXTTOKEN(block.ctx, {block.iout, 0, false, block.inunit}, cursor, table.errors);
    if (is_blank(token)) break;
    UTL_SQUEEZE_EQUALS(token);
    if (token.size() > kHeaderWordLength) token.resize(kHeaderWordLength);
    const std::string upper = to_upper(token);
    if (upper.starts_with("NROW=")) {
      table.nrow = header_number(block, token);
    } else if (upper.starts_with("NCOL=")) {
      table.ncol = header_number(block, token);
    } else if (upper == "COLUMNLABELS") {
      table.columnlabels = true;
    } else if (upper.starts_with("DATAFILES=")) {
      table.datafiles = header_number(block, token);
    } else if (upper.starts_with("GROUPNAME=")) {
      table.group_option = true;
      table.group_option_value = trim_right(token.substr(10, kGroupNameLength));
    }
  }
  return true;
}

[[noreturn]] void wrong_default_column_count(const BlockRead& block, const Table& table) {
  write_lines(block.ctx, block.iout,
              {"", " *** ERROR reading block in TABLE format:",
               " When COLUMNLABELS is not specified, NCOL must equal the default number of",
               " columns.  However, NCOL was specified as " + edit_I(table.ncol, 6) +
                   " and the default number of",
               " columns for the " + block.label + " block is " + edit_I(block.ndefault, 3),
               " -- STOP EXECUTION (UTL_READBLOCKTABLE)", "",
               " NOTE: The default columns for the " + block.label + " block, in order, are:"});
  const std::vector<std::string>& defaults = *block.defaultorder;
  const std::size_t count = std::min<std::size_t>(block.ndefault, defaults.size());
  std::string line = " ";
  for (std::size_t i = 0; i < count; ++i) {
    // Six labels on the first line, five on each further line.
    if (i == 6 || (i > 6 && (i - 6) % 5 == 0)) {
      write_line(block.ctx, block.iout, line);
      line.clear();
    }
    if (i > 0) line += "  ";
    line += trim_right(defaults[i]);
  }
  if (count > 0) write_line(block.ctx, block.iout, line);
  UTL_STOP(block.ctx);
}

void read_column_labels(BlockRead& block, Table& table) {
  const int ncol = std::max(table.ncol, 0);
  if (table.columnlabels) {
    std::string line;
    kalvorin::read_line(block.ctx, block.inunit, line, kInputLineLength);
    WordCursor cursor{line};
    for (int k = 0; k < ncol; ++k) {
      UTL_NEXTWORD(block.ctx, {}, cursor);
      const std::string word = cursor.word();
      if (is_blank(word)) {
        write_lines(block.ctx, block.iout,
                    {"",
                     " *** ERROR: Expected " + edit_I(table.ncol, 3) + " column names but only " +
                         edit_I(k, 3) + " were listed in ",
                     " " + block.label + " block -- STOP EXECUTION (UTL_READBLOCKTABLE)"});
        UTL_STOP(block.ctx);
      }
      table.labels.push_back(block_word(word));
      warn_unknown_keyword(block, block.inunit, table.labels.back());
    }
  } else if (block.ndefault < 1) {
    write_lines(block.ctx, block.iout,
                {"", " *** ERROR: COLUMNLABELS must be defined for " + block.label + " block type;",
                 " (No default column order defined) -- STOP EXECUTION (UTL_READBLOCKTABLE)"});
    UTL_STOP(block.ctx);
  } else if (table.ncol != block.ndefault) {
    wrong_default_column_count(block, table);
  } else {
    const std::vector<std::string>& defaults = *block.defaultorder;
    for (int k = 0; k < ncol; ++k)
      table.labels.push_back(
          block_word(static_cast<std::size_t>(k) < defaults.size() ? defaults[k] : ""));
  }
}

void find_key_and_group_columns(const BlockRead& block, Table& table) {
  for (int k = 0; k < static_cast<int>(table.labels.size()); ++k) {
    if (table.key_column < 0 && table.labels[k] == block.keyitem) table.key_column = k;
    if (table.group_column < 0 && table.labels[k] == "GROUPNAME") table.group_column = k;
  }
  if (table.group_column >= 0 && table.group_option) {
    write_lines(
        block.ctx, block.iout,
        {"", " *** ERROR: Column label GROUPNAME used in conjunction with GROUPNAME= option",
         " in TABLE format, in block \"" + block.label + "\"",
         " -- STOP EXECUTION (UTL_READBLOCKTABLE)"});
    UTL_STOP(block.ctx);
  }
  if (table.key_column >= 0) return;
  if (block.keyitem == "*") {
    table.key_column = 0;
    return;
  }
  write_lines(block.ctx, block.iout,
              {"", " *** ERROR: List of column names does not include \"" + block.keyitem + "\"",
               " in block \"" + block.label + "\" -- STOP EXECUTION (UTL_READBLOCKTABLE)"});
  UTL_STOP(block.ctx);
}

// Reads one row of `unit` into a new entry of the chain.
RowResult UTL_READTABLEROW(BlockRead& block, Table& table, int unit) {
  std::string& line = table.line;
  ReadStatus status = kalvorin::read_line(block.ctx, unit, line, kInputLineLength);
  if (status == ReadStatus::kEnd) return RowResult::kEnd;
  if (status == ReadStatus::kError) {
    write_lines(block.ctx, block.iout,
                {" *** ERROR reading line from unit " + edit_I(unit, 5) + ":", shown_line(line)});
    ++table.errors;
    return RowResult::kError;
  }

  const int ncol = static_cast<int>(table.labels.size());
  std::vector<std::string>& values = table.values;
  values.resize(ncol);
  WordCursor cursor{line};
  for (int k = 0; k < ncol; ++k) {
    values[k] = UTL_NEXTTOKEN(block.ctx, {block.iout, 0, false, unit}, cursor, table.errors);
    if (has_control_character(values[k])) {
      report_control_character(block, unit, table.labels[k]);
      ++table.errors;
    }
  }

  std::string group = table.group_option_value;
  if (table.group_column >= 0)
    group =
        trim_right(std::string_view(values[table.group_column])
                       .substr(0, std::min(values[table.group_column].size(), kGroupNameLength)));
  UTL_NEWLIST(group, block.entries->head, block.entries->tail);
  block.entries->tail->BLOCK = known_block_label(block.label);
  ++block.entries->number;

  KeyItemList& entry = *block.entries->tail;
  const bool keyed = block.keyitem != "*";
  if (keyed) UTL_ADDNODE(block.keyitem, entry, values[table.key_column]);
  if (!is_blank(group)) UTL_ADDNODE("GROUPNAME", entry, group);
  for (int k = 0; k < ncol; ++k)
    if (!keyed || k != table.key_column) UTL_ADDNODE(table.labels[k], entry, values[k]);
  return RowResult::kRow;
}

// The data-file name of a name line of the block. A name longer than the
// characters kept would open the file named by its first part instead, and
// one with a control character another file again: both stop the run.
std::string data_file_name(const BlockRead& block, std::string& line) {
  WordCursor cursor{line};
  UTL_NEXTWORD(block.ctx, {}, cursor);
  std::string file = cursor.word();
  if (has_control_character(file)) {
    write_lines(block.ctx, block.iout,
                {"",
                 " *** ERROR: A data-file name in the " + block.label +
                     " block holds a control character " + line_place(block.ctx, block.inunit),
                 " -- STOP EXECUTION (UTL_READBLOCKTABLE)"});
    UTL_STOP(block.ctx);
  }
  if (file.size() > kDataFileNameLength) {
    write_lines(block.ctx, block.iout,
                {"",
                 " *** ERROR: Data-file name \"" + file + "\" is longer than " +
                     std::to_string(kDataFileNameLength) + " characters " +
                     line_place(block.ctx, block.inunit),
                 " -- STOP EXECUTION (UTL_READBLOCKTABLE)"});
    UTL_STOP(block.ctx);
  }
  return file;
}

// Reads the rows from the data files named on the next lines of the block.
void read_data_files(BlockRead& block, Table& table) {
  int rows = 0;
  for (int f = 0; f < table.datafiles; ++f) {
    std::string line;
    // Past the end of the block's file every further name would be blank.
    if (kalvorin::read_line(block.ctx, block.inunit, line, kInputLineLength) == ReadStatus::kEnd)
      break;
    // Every name line belongs to the block, even once all rows are read.
    if (rows >= table.nrow) continue;
    std::string name_line = line;
    const std::string file = data_file_name(block, name_line);
    std::vector<std::string> words = leading_words(block.ctx, line, 2);
    int skip = 0;
    if (to_upper(words[1]).starts_with("SKIP=")) skip = header_number(block, words[1]);

    const int unit = UTL_FREEUNIT(block.ctx, 7, 1000);
    if (unit < 0 || block.ctx.units.open(unit, file, FileStatus::kOld, FileAction::kRead) != 0) {
      write_lines(block.ctx, block.iout,
                  {"", " *** ERROR: Can't open file \"" + file + "\"",
                   " -- STOP EXECUTION (UTL_READBLOCKTABLE)"});
      UTL_STOP(block.ctx);
    }
    std::string skipped;
    for (int s = 0; s < skip; ++s)
      if (kalvorin::read_line(block.ctx, unit, skipped, kInputLineLength) != ReadStatus::kOk) break;
    while (rows < table.nrow) {
      RowResult result = UTL_READTABLEROW(block, table, unit);
      // A file that fails to read once is not read further.
      if (result != RowResult::kRow) break;
      ++rows;
    }
    block.ctx.units.close(unit);
  }
}

}  // namespace

void UTL_READBLOCKTABLE(BlockRead& block) {
  Table table;
  // The END check then reports the end of the file.
  if (!read_header(block, table)) return;
  read_column_labels(block, table);
  find_key_and_group_columns(block, table);

  if (table.datafiles > 0) {
    read_data_files(block, table);
  } else {
    // A unit that fails to read once would fail for every further row.
    for (int row = 0; row < table.nrow; ++row)
      if (UTL_READTABLEROW(block, table, block.inunit) != RowResult::kRow) break;
  }

  if (table.errors > 0) {
    write_lines(block.ctx, block.iout,
                {"", std::string(" ").append(edit_I(table.errors, 6)) +
                         " Errors found -- STOP EXECUTION (UTL_READBLOCKTABLE)"});
    UTL_STOP(block.ctx);
  }
  UTL_NEXTLINE(block.ctx, block.inunit, block.iout, block.line);
}

}  // namespace kalvorin
