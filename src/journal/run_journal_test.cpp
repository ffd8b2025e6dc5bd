#include "journal/run_journal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "memory_env.h"
#include "platform/env.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

const JournalFingerprint kProblem{0x1234, 2, 3};
// Bytes before the first record: the magic text and the fingerprint.
const std::size_t kHeader = kJournalMagic.size() + 8 + 16 + 4;

// SHIFT changes one parameter value and one simulated value, so runs with different shifts have
// different lookup keys. The last simulated value is -0.0 to show whether the sign of zero
// survives the file.
JournalRun run(std::uint32_t n, double shift) {
  return {"SENSITIVITY", n, {1.0 + shift, 2.0}, {10.0, 20.0 + shift, -0.0}};
}

// A journal of THE_RUNS written through the journal itself, on the file
// system.
std::string written_journal(const std::vector<JournalRun>& the_runs) {
  SystemEnv system;
  RunJournal journal(system);
  EXPECT_TRUE(journal.start("j", kProblem));
  for (const JournalRun& r : the_runs)
    EXPECT_TRUE(journal.append({r.job, r.run, r.values, r.simulated}));
  journal.close();
  return read_file("j");
}

TEST(RunJournal, RunsComeBackBitForBit) {
  TempDir dir;
  written_journal({run(1, 0.0), run(2, 0.5)});
  SystemEnv system;
  RunJournal journal(system);
  JournalLoad load = journal.load("j", kProblem);
  EXPECT_EQ(load.outcome, JournalLoad::Outcome::kUsed);
  EXPECT_EQ(load.runs, 2u);
  EXPECT_FALSE(load.torn_tail);
  const std::vector<double>* found = journal.find({1.5, 2.0});
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, (std::vector<double>{10.0, 20.5, 0.0}));
  EXPECT_TRUE(std::signbit((*found)[2]));
  // The next double after a value is another run.
  EXPECT_EQ(journal.find({1.0, 2.0000000000000004}), nullptr);
  EXPECT_NE(journal.find({1.0, 2.0}), nullptr);
  written_journal({{"FORWARD", 1, {0.0, 1.0}, {1, 2, 3}}});
  // Equal as numbers is not enough: -0.0 and 0.0 differ in their bits.
  RunJournal zeros(system);
  zeros.load("j", kProblem);
  EXPECT_EQ(zeros.find({-0.0, 1.0}), nullptr);
  EXPECT_NE(zeros.find({0.0, 1.0}), nullptr);
}

TEST(RunJournal, EachKindOfDamage) {
  TempDir dir;
  const std::string good = written_journal({run(1, 0.0), run(2, 0.5), run(3, 1.0)});
  const std::size_t record = (good.size() - kHeader) / 3;
  std::string flipped_middle = good;
  flipped_middle[kHeader + record + 20] ^= 0x10;
  std::string flipped_last = good;
  flipped_last[good.size() - 9] ^= 0x01;
  struct Case {
    const char* name;
    std::string text;
    JournalFingerprint fingerprint;
    JournalLoad::Outcome outcome;
    std::size_t runs;
    bool torn;
  };
  const Case cases[] = {
      {"whole", good, kProblem, JournalLoad::Outcome::kUsed, 3, false},
      {"torn last record", good.substr(0, good.size() - 7), kProblem,
       JournalLoad::Outcome::kUsed, 2, true},
      {"flipped byte in the last record", flipped_last, kProblem, JournalLoad::Outcome::kUsed, 2,
       true},
      {"flipped byte in a middle record", flipped_middle, kProblem,
       JournalLoad::Outcome::kDamaged, 0, false},
      {"cut inside the fingerprint", good.substr(0, kJournalMagic.size() + 10), kProblem,
       JournalLoad::Outcome::kDamaged, 0, false},
      {"another problem", good, {0x1235, 2, 3}, JournalLoad::Outcome::kOtherProblem, 0, false},
      {"another count", good, {0x1234, 2, 4}, JournalLoad::Outcome::kOtherProblem, 0, false},
      {"not a journal", "o1 1.0\no2 2.0\n", kProblem, JournalLoad::Outcome::kNotAJournal, 0,
       false},
      {"empty", "", kProblem, JournalLoad::Outcome::kNotAJournal, 0, false},
  };
  SystemEnv system;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("damaged", c.text);
    RunJournal journal(system);
    JournalLoad load = journal.load("damaged", c.fingerprint);
    EXPECT_EQ(load.outcome, c.outcome);
    EXPECT_EQ(load.runs, c.runs);
    EXPECT_EQ(load.torn_tail, c.torn);
    if (c.outcome != JournalLoad::Outcome::kUsed) {
      EXPECT_EQ(journal.find({1.0, 2.0}), nullptr);
    }
  }
}

TEST(RunJournal, ResumingKeepsTheSoundRecordsAndSetsAsideAnUnusableJournal) {
  TempDir dir;
  const std::string good = written_journal({run(1, 0.0), run(2, 0.5)});
  write_file("j", good.substr(0, good.size() - 3));  // killed while writing run 2
  SystemEnv system;
  {
    RunJournal journal(system);
    ASSERT_EQ(journal.load("j", kProblem).runs, 1u);
    ASSERT_TRUE(journal.start("j", kProblem));
    const JournalRun again = run(2, 0.5);
    ASSERT_TRUE(journal.append({again.job, again.run, again.values, again.simulated}));
  }
  EXPECT_EQ(read_file("j"), good);

  write_file("j", "not a journal\n");
  RunJournal journal(system);
  EXPECT_EQ(journal.load("j", kProblem).outcome, JournalLoad::Outcome::kNotAJournal);
  ASSERT_TRUE(journal.start("j", kProblem));
  EXPECT_EQ(read_file("j.unused"), "not a journal\n");
  journal.remove();
  EXPECT_FALSE(std::ifstream("j").good());
}

// The journal of THE_RUNS as MemoryEnv holds it after writing them.
std::string journal_in_memory(const std::vector<JournalRun>& the_runs) {
  testing::MemoryEnv env;
  RunJournal journal(env);
  EXPECT_TRUE(journal.start("j", kProblem));
  for (const JournalRun& r : the_runs)
    EXPECT_TRUE(journal.append({r.job, r.run, r.values, r.simulated}));
  journal.close();
  return env.files["j"];
}

// A disk that fills up: the write that fails gives the journal up, what was
// written before it stays sound, and nothing is written after it.
TEST(RunJournal, AWriteThatFailsGivesTheJournalUpAndKeepsWhatWasWritten) {
  const std::string whole = journal_in_memory({run(1, 0.0), run(2, 0.5), run(3, 1.0)});
  const std::size_t record = (whole.size() - kHeader) / 3;
  testing::MemoryEnv env;
  env.disk_left = kHeader + record + record / 2;  // room for one record and a half
  RunJournal journal(env);
  ASSERT_TRUE(journal.start("j", kProblem));
  const JournalRun first = run(1, 0.0);
  const JournalRun second = run(2, 0.5);
  EXPECT_TRUE(journal.append({first.job, first.run, first.values, first.simulated}));
  EXPECT_FALSE(journal.append({second.job, second.run, second.values, second.simulated}));
  EXPECT_FALSE(journal.writing());
  env.disk_left = testing::MemoryEnv::kNoLimit;
  EXPECT_FALSE(journal.append({second.job, second.run, second.values, second.simulated}));
  EXPECT_EQ(env.files["j"], whole.substr(0, kHeader + record));

  RunJournal again(env);
  const JournalLoad load = again.load("j", kProblem);
  EXPECT_EQ(load.outcome, JournalLoad::Outcome::kUsed);
  EXPECT_EQ(load.runs, 1u);
  EXPECT_FALSE(load.torn_tail);

  // A disk too full for the header: no journal at all.
  testing::MemoryEnv full;
  full.disk_left = kHeader - 1;
  RunJournal none(full);
  EXPECT_FALSE(none.start("j", kProblem));
  EXPECT_FALSE(none.writing());
}

// Reads that deliver a few bytes at a time give the journal as a whole read
// does; a read that fails part way keeps only the records read whole before
// it, and resuming writes on after them.
TEST(RunJournal, ShortReadsAndAFailedRead) {
  const std::vector<JournalRun> the_runs = {run(1, 0.0), run(2, 0.5), run(3, 1.0)};
  const std::string whole = journal_in_memory(the_runs);
  const std::size_t record = (whole.size() - kHeader) / 3;
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, record}) {
    SCOPED_TRACE(piece);
    testing::MemoryEnv env;
    env.files["j"] = whole;
    env.read_piece = piece;
    RunJournal journal(env);
    const JournalLoad load = journal.load("j", kProblem);
    EXPECT_EQ(load.outcome, JournalLoad::Outcome::kUsed);
    EXPECT_EQ(load.runs, 3u);
    EXPECT_FALSE(load.torn_tail);
    EXPECT_NE(journal.find({2.0, 2.0}), nullptr);
  }
  testing::MemoryEnv env;
  env.files["j"] = whole;
  env.read_fails_after = kHeader + record + 5;
  RunJournal journal(env);
  const JournalLoad load = journal.load("j", kProblem);
  EXPECT_EQ(load.outcome, JournalLoad::Outcome::kUsed);
  EXPECT_EQ(load.runs, 1u);
  EXPECT_NE(journal.find({1.0, 2.0}), nullptr);
  EXPECT_EQ(journal.find({1.5, 2.0}), nullptr);
  ASSERT_TRUE(journal.start("j", kProblem));
  EXPECT_EQ(env.files["j"], whole.substr(0, kHeader + record));
}

TEST(RunJournal, FingerprintFollowsThePartsTheirBoundariesAndCounts) {
  const JournalFingerprint base = problem_fingerprint({"vtf @\n", "vif @\n"}, 2, 3);
  EXPECT_EQ(problem_fingerprint({"vtf @\n", "vif @\n"}, 2, 3), base);
  EXPECT_NE(problem_fingerprint({"vif @\n", "vtf @\n"}, 2, 3), base);
  // Both calls join to the same text, "vtf @\nvif @\n"; only the place where the parts divide
  // differs.
  EXPECT_NE(problem_fingerprint({"vtf @\nvif", " @\n"}, 2, 3), base);
  EXPECT_NE(problem_fingerprint({"vtf @\n", "vif @\n"}, 2, 4), base);
  EXPECT_NE(problem_fingerprint({"vtf @\n", "vif @\nl1\n"}, 2, 3), base);
}

TEST(RunJournal, Crc32OfTheStandardCheckString) {
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
}

// The checksum bit by bit, as the polynomial defines it.
std::uint32_t crc32_bit_by_bit(std::string_view data, std::uint32_t crc = 0) {
  crc = ~crc;
  for (char c : data) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// Long texts are summed in pieces side by side: every length around the
// point where that starts and around multiples of the pieces' size, and a
// record's size, give the polynomial's checksum, also when continuing one.
TEST(RunJournal, Crc32OfLongTextsIsThePolynomials) {
  std::string text;
  std::uint32_t seed = 12345;
  for (int k = 0; k < 170000; ++k) {
    seed = seed * 1103515245u + 12345u;
    text.push_back(static_cast<char>(seed >> 24));
  }
  std::vector<std::size_t> lengths = {0, 1, 7, 8, 4095, 4096, 4097, 4127, 4128, 4129, 160217};
  for (std::size_t n = 8000; n < 8040; ++n) lengths.push_back(n);
  for (std::size_t n : lengths) {
    SCOPED_TRACE(n);
    const std::string_view part(text.data(), n);
    EXPECT_EQ(crc32(part), crc32_bit_by_bit(part));
    EXPECT_EQ(crc32(text.substr(n, 5000), crc32(part)), crc32_bit_by_bit(text.substr(0, n + 5000)));
  }
}

}  // namespace
}  // namespace kalvorin
