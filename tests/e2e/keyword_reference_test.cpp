// The keyword reference against the program's own keyword tables, in both
// directions: a keyword read but not documented, or documented but not
// read, fails; so do a block and a shared-keyword note.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "input/keyword_tables.h"
#include "test_util.h"

namespace kalvorin::testing {
namespace {

using Row = std::tuple<std::string, std::string, std::string>;  // block, keyword, type

struct Reference {
  std::vector<std::string> blocks;  // sections, in document order
  std::set<Row> rows;
  std::set<std::pair<std::string, std::string>> shared;  // block, block it takes keywords of
  std::vector<std::string> malformed;                    // keyword rows that do not parse
};

Reference read_reference() {
  Reference ref;
  const std::regex section(R"(^## `([A-Z_]+)`\s*$)");
  const std::regex row(R"(^\| `([A-Z_&]+)` \| (\w+) \| .* \| .* \| .+ \|\s*$)");
  const std::regex shared(R"(^Also takes every keyword of `([A-Z_]+)`)");
  std::string block;
  for (const std::string& line :
       read_lines(std::string(KALVORIN_SOURCE_DIR) + "/docs/keywords.md")) {
    std::smatch m;
    if (std::regex_match(line, m, section)) {
      block = m[1];
      ref.blocks.push_back(block);
    } else if (std::regex_match(line, m, row)) {
      ref.rows.insert({block, m[1], m[2]});
    } else if (std::regex_search(line, m, shared)) {
      ref.shared.insert({block, m[1]});
    } else if (line.starts_with("| `")) {
      ref.malformed.push_back(line);
    }
  }
  return ref;
}

TEST(KeywordReference, DocumentsExactlyTheKeywordsThatAreRead) {
  const Reference ref = read_reference();
  EXPECT_EQ(ref.malformed, std::vector<std::string>{});

  std::set<Row> tables;
  for (const KnownKeyword& k : known_keywords())
    tables.insert({std::string(k.block), std::string(k.keyword), std::string(k.type)});
  for (const Row& r : tables)
    EXPECT_TRUE(ref.rows.count(r))
        << "read but not documented (or another type): " << std::get<0>(r) << " " << std::get<1>(r)
        << " " << std::get<2>(r);
  for (const Row& r : ref.rows)
    EXPECT_TRUE(tables.count(r)) << "documented but not read: " << std::get<0>(r) << " "
                                 << std::get<1>(r) << " " << std::get<2>(r);

  std::vector<std::string> blocks;
  for (std::string_view b : known_blocks()) blocks.emplace_back(b);
  EXPECT_EQ(ref.blocks, blocks);

  std::set<std::pair<std::string, std::string>> shared;
  for (std::string_view b : known_blocks())
    if (!keywords_shared_with(b).empty())
      shared.insert({std::string(b), std::string(keywords_shared_with(b))});
  EXPECT_EQ(ref.shared, shared);
}

}  // namespace
}  // namespace kalvorin::testing
