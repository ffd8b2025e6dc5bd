// Writing, reading and searching the run journal.
#include "journal/run_journal.h"

#include <bit>

namespace kalvorin {
namespace {

// Keeps completed model runs on disk so that a later start can look up their results. The order of
// calls is load, then start, then append: load decides whether an existing journal belongs to this
// problem, and start acts on that by continuing the file, or by setting it aside and beginning a
// new one. Runs taken over by load are indexed by a hash of their parameter values, which find
// uses. Runs passed to append go to the file only, not into that index.
constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t fnv1a(std::string_view data, std::uint64_t hash) {
  for (char ch : data) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= kFnvPrime;
  }
  return hash;
}

// Hashes the bits of each value from the low byte up, so the result does not depend on the
// machine's byte order.
std::uint64_t hash_values(const std::vector<double>& values) {
  std::uint64_t hash = kFnvOffset;
  for (double v : values) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) {
      hash ^= (bits >> (8 * i)) & 0xFFu;
      hash *= kFnvPrime;
    }
  }
  return hash;
}

// Compares bits, not numbers: 0.0 and -0.0 differ, while a NaN matches an identical NaN.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  return true;
}

// Bytes of the journal read at a time.
constexpr std::size_t kJournalPiece = std::size_t{1} << 20;

// Decodes the journal FILE piece by piece, holding no more of it than one
// piece and one record, and stops as soon as it cannot be used for
// FINGERPRINT: a huge file is never read whole.
DecodedJournal read_journal(FileReader& file, const JournalFingerprint& fingerprint) {
  DecodedJournal decoded;
  std::string text;
  while (text.size() < kJournalMagic.size()) {
    if (file.read_more(text, kJournalMagic.size() - text.size()) <= 0) break;
  }
  if (text != kJournalMagic) {
    decoded.status = JournalDecode::kNotAJournal;
    return decoded;
  }
  decoded.sound_length = kJournalMagic.size();
  text.clear();
  text.reserve(2 * kJournalPiece);
  for (;;) {
    const long got = file.read_more(text, kJournalPiece);
    const bool at_end = got <= 0;
    text.erase(0, decode_records(text, at_end, decoded));
    if (decoded.finished) break;
    if (decoded.has_fingerprint && !(decoded.fingerprint == fingerprint)) break;
  }
  return decoded;
}

}  // namespace

JournalFingerprint problem_fingerprint(const std::vector<std::string>& parts, int npar, int ndep) {
  std::uint64_t hash = kFnvOffset;
  for (const std::string& part : parts) {
    // The length first, so that the parts cannot run into each other.
    hash = fnv1a(std::to_string(part.size()) + ":", hash);
    hash = fnv1a(part, hash);
  }
  return {hash, static_cast<std::uint32_t>(npar), static_cast<std::uint32_t>(ndep)};
}

std::string file_contents(Env& env, const std::string& path) {
  std::string text;
  return env.read_file(path, text) ? text : std::string();
}

RunJournal::~RunJournal() { close(); }

JournalLoad RunJournal::load(const std::string& path, const JournalFingerprint& fingerprint) {
  JournalLoad result;
  const std::unique_ptr<FileReader> file = env_.open_reader(path);
  if (!file) {
    // Something that is not a regular file stands where the journal goes.
    if (env_.file_exists(path)) {
      result.outcome = JournalLoad::Outcome::kNotAJournal;
      unusable_found_ = true;
    }
    return result;
  }
  DecodedJournal decoded = read_journal(*file, fingerprint);
  if (decoded.status == JournalDecode::kNotAJournal) {
    result.outcome = JournalLoad::Outcome::kNotAJournal;
  } else if (decoded.status == JournalDecode::kDamaged) {
    result.outcome = JournalLoad::Outcome::kDamaged;
  } else if (!(decoded.fingerprint == fingerprint)) {
    result.outcome = JournalLoad::Outcome::kOtherProblem;
  } else {
    result.outcome = JournalLoad::Outcome::kUsed;
    result.runs = decoded.runs.size();
    result.torn_tail = !decoded.complete;
    runs_ = std::move(decoded.runs);
    for (std::size_t i = 0; i < runs_.size(); ++i)
      index_.emplace(hash_values(runs_[i].values), i);
    keep_length_ = decoded.sound_length;
    loaded_ = true;
  }
  unusable_found_ = result.outcome != JournalLoad::Outcome::kUsed;
  return result;
}

bool RunJournal::start(const std::string& path, const JournalFingerprint& fingerprint) {
  close();
  path_ = path;
  if (loaded_) {
    writer_ = env_.open_appending_at(path, keep_length_);
    return writer_ != nullptr;
  }
  if (unusable_found_) env_.file_rename(path, path + ".unused");
  // A new file in place of whatever has the name: a link planted there is
  // removed, not written through.
  writer_ = env_.open_fresh(path);
  if (!writer_) return false;
  std::string head(kJournalMagic);
  head += encode_fingerprint(fingerprint);
  if (!writer_->write(head)) {
    close();
    return false;
  }
  return true;
}

const std::vector<double>* RunJournal::find(const std::vector<double>& values) const {
  // Different values may share a hash, so every candidate is compared in full. The pointer
  // returned leads into runs_ and is valid only while that vector is unchanged.
  auto [first, last] = index_.equal_range(hash_values(values));
  for (auto it = first; it != last; ++it)
    if (same_bits(runs_[it->second].values, values)) return &runs_[it->second].simulated;
  return nullptr;
}

bool RunJournal::append(const JournalRunView& run) {
  if (!writer_) return false;
  encode_run(run, record_);
  // One write per record and no flush to the disk: what the kernel holds
  // survives a kill of the program, and a torn record is detected on load.
  if (writer_->write(record_)) return true;
  close();
  return false;
}

void RunJournal::remove() {
  close();
  if (!path_.empty()) env_.file_delete(path_);
}

void RunJournal::close() { writer_.reset(); }

}  // namespace kalvorin
