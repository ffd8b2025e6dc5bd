/*
 * Passes a table of small input texts through without_options_block and compares the whole text
 * returned. The cases cover how the BEGIN and END lines are recognised, what happens to lines
 * outside the block, and blocks that repeat or stay open.
 */
#include "driver/journal_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace kalvorin {
namespace {

// The part of the main input file that the journal's fingerprint covers:
// a change to the OPTIONS block alone must leave the fingerprint as it is,
// any other change must not.
TEST(JournalFingerprintText, DropsTheOptionsBlockAndKeepsEveryOtherLine) {
  // WHAT is printed with a failed comparison, to tell which case it was.
  struct Case {
    const char* what;
    std::string text;
    std::string kept;
  };
  // In the case of the second BEGIN, the first END OPTIONS already closes the block, so the second
  // one lies outside it and is kept. The comment line is kept because its first word is "#", not
  // BEGIN.
  const Case cases[] = {
      {"no text", "", ""},
      {"no options block", "BEGIN CONTROL_DATA\n  OUTNAME = a\nEND CONTROL_DATA\n",
       "BEGIN CONTROL_DATA\n  OUTNAME = a\nEND CONTROL_DATA\n"},
      {"options block first",
       "BEGIN OPTIONS\n  RESUME = yes\nEND OPTIONS\nBEGIN CONTROL_DATA\nEND CONTROL_DATA\n",
       "BEGIN CONTROL_DATA\nEND CONTROL_DATA\n"},
      {"any case, blanks, tabs and carriage returns around the words",
       "  begin\tOptions \r\nVERBOSE=4\n\tEnD   oPtIoNs\r\nx\n", "x\n"},
      {"words after the label count for nothing",
       "BEGIN OPTIONS KEYWORDS\nVERBOSE=4\nEND OPTIONS trailing words\nx\n", "x\n"},
      {"a last line without a newline gets one", "a\nb", "a\nb\n"},
      {"empty lines are kept", "a\n\n\nb\n", "a\n\n\nb\n"},
      {"an END line outside the block is kept", "END OPTIONS\nx\n", "END OPTIONS\nx\n"},
      {"words run together are no BEGIN line", "BEGINOPTIONS\nBEGIN OPTIONSX\n",
       "BEGINOPTIONS\nBEGIN OPTIONSX\n"},
      {"a second BEGIN inside the block is dropped with it",
       "BEGIN OPTIONS\nBEGIN OPTIONS\nEND OPTIONS\nEND OPTIONS\n", "END OPTIONS\n"},
      {"a block that never ends drops the rest", "a\nBEGIN OPTIONS\nb\nc\n", "a\n"},
      {"two blocks", "BEGIN OPTIONS\nEND OPTIONS\na\nbegin options\nend options\nb\n", "a\nb\n"},
      {"a comment line is a line like any other", "# BEGIN OPTIONS\nx\n", "# BEGIN OPTIONS\nx\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(without_options_block(c.text), c.kept) << c.what;
}

}  // namespace
}  // namespace kalvorin
