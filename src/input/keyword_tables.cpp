// The blocks and keywords this program reads. A keyword that a reader
// takes out of a block gets one line here and one line in
// docs/keywords.md; the tests compare the two.
#include "input/keyword_tables.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace kalvorin {
namespace {

constexpr std::string_view kBlocks[] = {
    "OPTIONS",
    "CONTROL_DATA",
    "MODEL_COMMAND_LINES",
    "PARAMETER_GROUPS",
    "PARAMETER_DATA",
    "PARAMETER_VALUES",
    "OBSERVATION_GROUPS",
    "OBSERVATION_DATA",
    "DERIVED_OBSERVATIONS",
    "MATRIX_FILES",
    "MODEL_INPUT_FILES",
    "MODEL_OUTPUT_FILES",
    "PARALLEL_CONTROL",
    "PARALLEL_RUNNERS",
};

constexpr KnownKeyword kKeywords[] = {
    {"OPTIONS", "VERBOSE", "integer"},
    {"OPTIONS", "DERIVATIVES_INTERFACE", "text"},
    {"OPTIONS", "REPORT", "logical", "YES", "sensitivity report files beside the _su file"},
    {"OPTIONS", "RESUME", "logical", "NO", "resume from the run journal"},
    {"OPTIONS", "GLOBAL", "text", "NONE", "MORRIS runs a global screening after the jobs"},
    {"OPTIONS", "MORRIS_TRAJECTORIES", "integer", "10", "screening trajectories, at least 2"},
    {"OPTIONS", "MORRIS_LEVELS", "integer", "4", "levels of each range, even, at least 2"},
    {"OPTIONS", "SEED", "integer", "1", "seed of the screening's random design"},
    {"CONTROL_DATA", "OUTNAME", "text"},
    {"MODEL_COMMAND_LINES", "COMMAND", "text"},
    {"MODEL_COMMAND_LINES", "PURPOSE", "text"},
    {"MODEL_COMMAND_LINES", "COMMANDID", "name"},
    {"PARAMETER_GROUPS", "GROUPNAME", "name"},
    {"PARAMETER_DATA", "PARAMNAME", "name"},
    {"PARAMETER_DATA", "GROUPNAME", "name"},
    {"PARAMETER_DATA", "STARTVALUE", "real"},
    {"PARAMETER_DATA", "LOWERBOUND", "real"},
    {"PARAMETER_DATA", "UPPERBOUND", "real"},
    {"PARAMETER_DATA", "ADJUSTABLE", "logical"},
    {"PARAMETER_DATA", "LN", "integer"},
    {"PARAMETER_DATA", "BSCAL", "real"},
    {"PARAMETER_DATA", "ISENMETHOD", "integer"},
    {"PARAMETER_DATA", "PERTURBRAT", "real"},
    {"PARAMETER_DATA", "PERTURBMIN", "real"},
    {"PARAMETER_VALUES", "PARAMNAME", "name"},
    {"PARAMETER_VALUES", "STARTVALUE", "real"},
    {"OBSERVATION_GROUPS", "GROUPNAME", "name"},
    {"OBSERVATION_GROUPS", "USEFLAG", "logical"},
    {"OBSERVATION_GROUPS", "PLOTSYMBOL", "integer"},
    {"OBSERVATION_GROUPS", "WTMULTIPLIER", "real"},
    {"OBSERVATION_GROUPS", "COVMATRIX", "name"},
    {"OBSERVATION_DATA", "OBSNAME", "name"},
    {"OBSERVATION_DATA", "PREDNAME", "name"},
    {"OBSERVATION_DATA", "GROUPNAME", "name"},
    {"OBSERVATION_DATA", "OBSVALUE", "real"},
    {"OBSERVATION_DATA", "VALUE", "real"},
    {"OBSERVATION_DATA", "REFVALUE", "real"},
    {"OBSERVATION_DATA", "STATISTIC", "real"},
    {"OBSERVATION_DATA", "MEASSTATISTIC", "real"},
    {"OBSERVATION_DATA", "STATFLAG", "text"},
    {"OBSERVATION_DATA", "MEASSTATFLAG", "text"},
    {"OBSERVATION_DATA", "EQUATION", "text"},
    {"OBSERVATION_DATA", "NONDETECT", "text"},
    {"OBSERVATION_DATA", "WTOSCONSTANT", "real"},
    {"OBSERVATION_DATA", "WTOSUSE", "text"},
    {"MATRIX_FILES", "MATRIXFILE", "text"},
    {"MATRIX_FILES", "NMATRICES", "integer"},
    {"MODEL_INPUT_FILES", "MODINFILE", "text"},
    {"MODEL_INPUT_FILES", "TEMPLATEFILE", "text"},
    {"MODEL_OUTPUT_FILES", "MODOUTFILE", "text"},
    {"MODEL_OUTPUT_FILES", "INSTRUCTIONFILE", "text"},
    {"MODEL_OUTPUT_FILES", "CATEGORY", "text"},
    {"PARALLEL_CONTROL", "PARALLEL", "logical"},
    {"PARALLEL_CONTROL", "WAIT", "real"},
    {"PARALLEL_CONTROL", "WAITRUNNERS", "real"},
    {"PARALLEL_CONTROL", "RUNRECORD", "text"},
    {"PARALLEL_CONTROL", "VERBOSERUNNER", "integer"},
    {"PARALLEL_CONTROL", "AUTOSTOPRUNNERS", "logical"},
    {"PARALLEL_CONTROL", "OSDISPATCHER", "text"},
    {"PARALLEL_CONTROL", "OPERATINGSYSTEM", "text"},
    {"PARALLEL_CONTROL", "TIMEOUTFACTOR", "real"},
    {"PARALLEL_RUNNERS", "RUNNERNAME", "name"},
    {"PARALLEL_RUNNERS", "RUNNERDIR", "text"},
    {"PARALLEL_RUNNERS", "RUNTIME", "real"},
};

// Blocks whose entries end up among another block's entries: group
// defaults are copied into the members, replacement values are merged into
// the parameters, derived observations are read as observations.
struct SharedKeywords {
  std::string_view block;
  std::string_view from;
};
constexpr SharedKeywords kShared[] = {
    {"PARAMETER_GROUPS", "PARAMETER_DATA"},
    {"PARAMETER_VALUES", "PARAMETER_DATA"},
    {"OBSERVATION_GROUPS", "OBSERVATION_DATA"},
    {"DERIVED_OBSERVATIONS", "OBSERVATION_DATA"},
};

constexpr std::size_t kNoBlock = std::size(kBlocks);

// The number of BLOCK in kBlocks, or kNoBlock. The entries of a block carry
// the table's own copy of its label, found by its address.
constexpr std::size_t block_number(std::string_view block) {
  if (!std::is_constant_evaluated()) {
    for (std::size_t i = 0; i < std::size(kBlocks); ++i)
      if (kBlocks[i].data() == block.data() && kBlocks[i].size() == block.size()) return i;
  }
  for (std::size_t i = 0; i < std::size(kBlocks); ++i)
    if (kBlocks[i] == block) return i;
  return kNoBlock;
}

// The (block number, keyword) pairs of the table in order, for the look-up
// that every filter makes: each entry of a large block asks it for every
// keyitem, so the block is compared as a number.
struct BlockKeyword {
  std::size_t block;
  std::string_view keyword;
  constexpr auto operator<=>(const BlockKeyword&) const = default;
};
constexpr auto kSortedKeywords = [] {
  std::array<BlockKeyword, std::size(kKeywords)> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i)
    pairs[i] = {block_number(kKeywords[i].block), kKeywords[i].keyword};
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}();

// For each block, the number of the block whose keywords it shares, or kNoBlock.
constexpr auto kSharedBlock = [] {
  std::array<std::size_t, std::size(kBlocks)> shared{};
  shared.fill(kNoBlock);
  for (const SharedKeywords& s : kShared) shared[block_number(s.block)] = block_number(s.from);
  return shared;
}();

bool lists_keyword(std::size_t block, std::string_view keyword) {
  return std::binary_search(kSortedKeywords.begin(), kSortedKeywords.end(),
                            BlockKeyword{block, keyword});
}

// Levenshtein distance of two upper-case names.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::span<const std::string_view> known_blocks() { return kBlocks; }

std::span<const KnownKeyword> known_keywords() { return kKeywords; }

std::string_view keywords_shared_with(std::string_view block) {
  for (const SharedKeywords& shared : kShared)
    if (shared.block == block) return shared.from;
  return {};
}

std::string_view known_block_label(std::string_view label) {
  for (std::string_view block : kBlocks)
    if (block == label) return block;
  return {};
}

bool is_known_block(std::string_view block) { return !known_block_label(block).empty(); }

std::vector<std::string_view> keywords_of(std::string_view block) {
  std::vector<std::string_view> names;
  const std::string_view shared = keywords_shared_with(block);
  for (const KnownKeyword& known : kKeywords)
    if ((known.block == block || known.block == shared) &&
        std::find(names.begin(), names.end(), known.keyword) == names.end())
      names.push_back(known.keyword);
  return names;
}

bool is_known_keyword(std::string_view block, std::string_view keyword) {
  const std::size_t number = block_number(block);
  if (number == kNoBlock) return true;
  if (lists_keyword(number, keyword)) return true;
  const std::size_t shared = kSharedBlock[number];
  return shared != kNoBlock && lists_keyword(shared, keyword);
}

std::string nearest_name(std::string_view name, const std::vector<std::string_view>& candidates) {
  // A short name allows one slip, a longer one two, a long one three: close
  // enough for a typing error, too far for another word.
  const std::size_t allowed = name.size() <= 4 ? 1 : name.size() <= 10 ? 2 : 3;
  std::string_view best;
  std::size_t best_distance = allowed + 1;
  for (std::string_view candidate : candidates) {
    const std::size_t distance = edit_distance(name, candidate);
    if (distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return std::string(best);
}

}  // namespace kalvorin
