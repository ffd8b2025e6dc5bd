// Fixture of the block-reader tests: a main input file on unit 9, the
// output file on unit 10, and a readable form of the entries read.
#ifndef KALVORIN_TESTS_BLOCK_FIXTURE_H_
#define KALVORIN_TESTS_BLOCK_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_settings.h"
#include "input/block_reader.h"
#include "input/key_item_list.h"
#include "input/words.h"
#include "platform/console.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin::testing {

class BlockReaderTest : public ContextTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(ctx.units.open(IOUT, "out.txt", FileStatus::kReplace, FileAction::kWrite), 0);
  }

  // Writes the main input file and opens it on unit 9.
  void input(const std::string& text) {
    write_file("main.in", text);
    ASSERT_EQ(ctx.units.open(IN, "main.in", FileStatus::kOld, FileAction::kRead), 0);
  }

  // Starts again from a clean state with `text` as the main input file.
  void restart(const std::string& text) {
    renew_context();
    entries_ = BlockEntries{};
    ASSERT_EQ(ctx.units.open(IOUT, "out.txt", FileStatus::kReplace, FileAction::kWrite), 0);
    input(text);
  }

  // Reads one block from the main input file into the fixture's chain.
  int read(const std::string& label, const std::string& keyitem, bool required,
           const std::vector<std::string>& defaults = {}) {
    UTL_READBLOCK(ctx,
                  {.label = label,
                   .inunit = IN,
                   .iout = IOUT,
                   .keyitem = keyitem,
                   .required = required,
                   .default_order = defaults},
                  entries_);
    return entries_.number;
  }

  // Each entry as "group|KEY=value|KEY=value".
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (KeyItemList* entry = entries_.head.get(); entry; entry = entry->NEXTLIST.get()) {
      std::string text = entry->GROUP;
      for (KeyItemNode* node = entry->FIRSTNODE.get(); node; node = node->NEXTNODE.get())
        text += "|" + node->KEYWORD + "=" + node->STRING;
      out.push_back(text);
    }
    return out;
  }

  // Lines written to the output file so far.
  std::vector<std::string> output() {
    ctx.units.flush(IOUT);
    return read_lines("out.txt");
  }

  // The next significant line of the main input file.
  std::string next_line() {
    std::string line;
    UTL_NEXTLINE(ctx, IN, 0, line);
    return line;
  }

  TempDir dir_;
  BlockEntries entries_;
};

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_BLOCK_FIXTURE_H_
