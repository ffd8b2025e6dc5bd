// The layout of the run journal "{OUTNAME}.journal", described once and
// used by its writer and its reader.
//
// The file starts with the magic line "KALVORIN RUN JOURNAL 1\n". Then come
// records, each
//   u32 kind | u32 payload length | payload | u32 CRC-32 of the kind, the
//   length and the payload
// all integers little-endian. The first record is the fingerprint
// (kFingerprintRecord): u64 hash of the problem's input files, u32 NPAR,
// u32 NDEP. Every later record is one completed model run (kRunRecord):
//   u8 length of the job name | job name | u32 run number |
//   NPAR f64 parameter values as written into the model input files |
//   NDEP f64 simulated values
// (f64 as the bits of an IEEE double, little-endian). A record cut short by
// a kill, or one whose checksum does not match, ends the usable journal.
#ifndef KALVORIN_JOURNAL_JOURNAL_FORMAT_H_
#define KALVORIN_JOURNAL_JOURNAL_FORMAT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalvorin {

inline constexpr std::string_view kJournalMagic = "KALVORIN RUN JOURNAL 1\n";
inline constexpr std::uint32_t kFingerprintRecord = 1;
inline constexpr std::uint32_t kRunRecord = 2;

struct JournalFingerprint {
  std::uint64_t hash = 0;
  std::uint32_t npar = 0;
  std::uint32_t ndep = 0;
  bool operator==(const JournalFingerprint&) const = default;
};

struct JournalRun {
  std::string job;
  std::uint32_t run = 0;
  std::vector<double> values;
  std::vector<double> simulated;
};

// A run to record, as views of the caller's values.
struct JournalRunView {
  std::string_view job;
  std::uint32_t run = 0;
  std::span<const double> values;
  std::span<const double> simulated;
};

// CRC-32 (the IEEE polynomial, as zlib computes it) of DATA, continuing CRC.
std::uint32_t crc32(std::string_view data, std::uint32_t crc = 0);

// A whole record of either kind, ready to append.
std::string encode_fingerprint(const JournalFingerprint& fingerprint);
// Replaces OUT by the record of RUN (OUT keeps its capacity, so a buffer
// used again for every run is allocated once).
void encode_run(const JournalRunView& run, std::string& out);

// Outcome of decoding the records that follow the magic line.
enum class JournalDecode { kOk, kNotAJournal, kDamaged };

struct DecodedJournal {
  JournalDecode status = JournalDecode::kOk;
  JournalFingerprint fingerprint;
  bool has_fingerprint = false;
  std::vector<JournalRun> runs;
  // Bytes of the file that hold whole, sound records (the rest is a torn
  // or damaged tail).
  std::size_t sound_length = 0;
  // True when the records end cleanly at the end of the file.
  bool complete = true;
  // Decoding has stopped: nothing after this point is used.
  bool finished = false;
};

// Decodes a whole journal file's text.
DecodedJournal decode_journal(std::string_view text);

// Decodes, piece by piece, the records that follow the magic line: TEXT
// starts where the last call stopped, RESULT carries over between calls
// (its sound_length starting at the magic line's length), and AT_END says
// that TEXT runs to the end of the file. Returns the bytes taken; the rest
// (a record not yet whole) is to be passed again with what follows. A
// record claiming more bytes than any record of its journal can hold is
// damage, so that no claimed length is ever read into memory.
std::size_t decode_records(std::string_view text, bool at_end, DecodedJournal& result);

// Ends decoding after the last piece.
void finish_decoding(DecodedJournal& result);

}  // namespace kalvorin

#endif  // KALVORIN_JOURNAL_JOURNAL_FORMAT_H_
