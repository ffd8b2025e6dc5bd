// The run journal: every completed model run is appended to
// "{OUTNAME}.journal", so that a run that is killed or stops can be resumed
// without making again the model runs it had finished.
#ifndef KALVORIN_JOURNAL_RUN_JOURNAL_H_
#define KALVORIN_JOURNAL_RUN_JOURNAL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "journal/journal_format.h"
#include "platform/env.h"

namespace kalvorin {

// Hash of the problem from the texts that describe it (file contents,
// names), in order, and the two counts.
JournalFingerprint problem_fingerprint(const std::vector<std::string>& parts, int npar, int ndep);

// The contents of the regular file PATH; empty when it cannot be read.
std::string file_contents(Env& env, const std::string& path);

// What was found where a journal to resume from should be.
struct JournalLoad {
  enum class Outcome { kNone, kUsed, kOtherProblem, kDamaged, kNotAJournal };
  Outcome outcome = Outcome::kNone;
  std::size_t runs = 0;      // usable records
  bool torn_tail = false;    // an incomplete last record was dropped
};

class RunJournal {
 public:
  // The journal's file is read and written through ENV.
  explicit RunJournal(Env& env) : env_(env) {}
  ~RunJournal();
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  // Reads the journal at PATH for resuming when it belongs to FINGERPRINT.
  // Its sound records become available to find(); a journal that cannot be
  // used is left on disk untouched.
  JournalLoad load(const std::string& path, const JournalFingerprint& fingerprint);

  // Starts writing at PATH: after a load that was used, the sound records
  // stay and new ones follow them; otherwise any file there is replaced
  // (a journal that could not be used is first renamed to PATH + ".unused").
  // False when the file cannot be written; the run then goes on without it.
  bool start(const std::string& path, const JournalFingerprint& fingerprint);

  // The simulated values of a loaded run whose parameter values are the
  // same as VALUES bit for bit, or nullptr.
  const std::vector<double>* find(const std::vector<double>& values) const;

  // Appends one completed run; false when it could not be written (the
  // journal is then given up).
  bool append(const JournalRunView& run);

  bool writing() const { return writer_ != nullptr; }

  // Closes and deletes the journal (at the normal end of the run).
  void remove();

  // Closes the journal, keeping the file.
  void close();

 private:
  Env& env_;
  std::string path_;
  std::unique_ptr<FileWriter> writer_;
  std::size_t keep_length_ = 0;  // sound bytes of a loaded journal
  bool loaded_ = false;
  bool unusable_found_ = false;
  std::vector<JournalRun> runs_;
  std::string record_;  // the record being appended, its storage kept
  std::unordered_multimap<std::uint64_t, std::size_t> index_;  // hash of values -> run
};

}  // namespace kalvorin

#endif  // KALVORIN_JOURNAL_RUN_JOURNAL_H_
