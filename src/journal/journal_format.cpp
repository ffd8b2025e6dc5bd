// Encoding and decoding of the run journal's records.
#include "journal/journal_format.h"

#include <array>
#include <bit>
#include <cstring>

namespace kalvorin {
namespace {

// Eight tables, so that the checksum takes eight bytes per step (a record of
// the large case is 160 kB, written after every model run).
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
// Turns journal records into bytes and back. Both encoders put the same frame around a payload,
// with kind and length in front and a checksum behind. decode_journal walks the text record by
// record and looks into a payload only after its length and checksum hold. The fingerprint has to
// come first, because decode_run takes the number of doubles from it. Decoding stops at the first
// record it cannot use and keeps the runs before it. The checksum tables are computed at compile
// time.
constexpr CrcTables make_crc_tables() {
  CrcTables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Divides one byte by the bit-reversed CRC-32 polynomial, lowest bit first. For n = 128 seven
    // shifts leave 1 and the eighth step yields 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  // Table k holds the effect of a byte that is followed by k more bytes. Each entry uses the one
  // for k - 1 and any entry of table 0, so table 0 must be complete before this loop.
  for (std::size_t n = 0; n < 256; ++n)
    for (std::size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
  return t;
}
constexpr CrcTables kCrc = make_crc_tables();

// The lowest byte goes first whatever the machine's own order: 0x01020304 is stored as 04 03 02
// 01.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
void put_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
void put_doubles(std::string& out, std::span<const double> values) {
  // On a little-endian machine the doubles already lie in memory as the journal wants them and are
  // copied in one piece.
  if constexpr (std::endian::native == std::endian::little) {
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
  } else {
    for (double v : values) put_u64(out, std::bit_cast<std::uint64_t>(v));
  }
}

std::string frame(std::uint32_t kind, const std::string& payload) {
  std::string record;
  record.reserve(payload.size() + 12);
  put_u32(record, kind);
  put_u32(record, static_cast<std::uint32_t>(payload.size()));
  record += payload;
  // The argument is computed before anything is appended, so the checksum covers kind, length and
  // payload but not itself.
  put_u32(record, crc32(record));
  return record;
}

// Reads little-endian integers from a byte range, remembering a short read.
class Cursor {
 public:
  explicit Cursor(std::string_view data) : data_(data) {}
  bool ok() const { return ok_; }
  bool at_end() const { return pos_ == data_.size(); }
  std::uint64_t take(int bytes) {
    // pos_ never passes the size, so this difference cannot wrap around, whereas pos_ + bytes
    // might.
    if (data_.size() - pos_ < static_cast<std::size_t>(bytes)) {
      ok_ = false;
      // Moving to the end makes later reads fail as well. ok_ is never set back, so a caller may
      // do all its reads and test once.
      pos_ = data_.size();
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
    pos_ += static_cast<std::size_t>(bytes);
    return v;
  }
  std::string_view take_bytes(std::size_t n) {
    if (data_.size() - pos_ < n) {
      ok_ = false;
      pos_ = data_.size();
      return {};
    }
    std::string_view v = data_.substr(pos_, n);
    pos_ += n;
    return v;
  }
  std::vector<double> take_doubles(std::size_t n) {
    std::vector<double> values;
    // Dividing the rest avoids an overflow of 8 * n and comes before the allocation, so a huge
    // count costs no memory. With 23 bytes left, 23 / 8 = 2, and a request for 3 fails.
    if ((data_.size() - pos_) / 8 < n) {
      ok_ = false;
      return values;
    }
    values.resize(n);
    for (double& v : values) v = std::bit_cast<double>(take(8));
    return values;
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

bool decode_run(std::string_view payload, const JournalFingerprint& fp, JournalRun& run) {
  Cursor c(payload);
  const auto job_length = static_cast<std::size_t>(c.take(1));
  run.job = std::string(c.take_bytes(job_length));
  run.run = static_cast<std::uint32_t>(c.take(4));
  run.values = c.take_doubles(fp.npar);
  run.simulated = c.take_doubles(fp.ndep);
  // at_end rejects a payload with bytes left over, just as ok rejects one that is too short.
  return c.ok() && c.at_end();
}

}  // namespace

namespace {

// The register of a CRC taken over N bytes of P, eight at a time (no
// conditioning: CRC is the register as it stands).
inline std::uint32_t crc_step(std::uint32_t crc, const unsigned char* p) {
  const std::uint32_t low = crc ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                   std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
  return kCrc[7][low & 0xFFu] ^ kCrc[6][(low >> 8) & 0xFFu] ^ kCrc[5][(low >> 16) & 0xFFu] ^
         kCrc[4][low >> 24] ^ kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
}

std::uint32_t crc_words(std::uint32_t crc, const unsigned char* p, std::size_t n) {
  for (; n >= 8; n -= 8, p += 8) crc = crc_step(crc, p);
  for (; n > 0; --n, ++p) crc = kCrc[0][(crc ^ *p) & 0xFFu] ^ (crc >> 8);
  return crc;
}

// Products of polynomials modulo the CRC's, in its reflected bit order
// (bit 31 is x^0), and the powers x^(2^k) that shift a CRC over 2^k bits.
constexpr std::uint32_t kPolynomial = 0xEDB88320u;
constexpr std::uint32_t multiply_modulo(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (std::uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
    if (a & bit) product ^= b;
    b = (b & 1u) ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}
constexpr std::array<std::uint32_t, 64> kPowersOfX = [] {
  std::array<std::uint32_t, 64> powers{};
  powers[0] = 1u << 30;  // x^1
  for (std::size_t k = 1; k < powers.size(); ++k)
    powers[k] = multiply_modulo(powers[k - 1], powers[k - 1]);
  return powers;
}();

// The CRC of A followed by B from the CRCs of both and the length of B.
std::uint32_t combine(std::uint32_t crc_a, std::uint32_t crc_b, std::size_t length_b) {
  std::uint32_t shift = 1u << 31;  // x^0
  for (std::size_t bits = length_b * 8, k = 0; bits != 0; bits >>= 1, ++k)
    if (bits & 1u) shift = multiply_modulo(kPowersOfX[k], shift);
  return multiply_modulo(shift, crc_a) ^ crc_b;
}

// Below this, four streams and their combination do not pay.
constexpr std::size_t kStreamsFrom = 4096;

}  // namespace

std::uint32_t crc32(std::string_view data, std::uint32_t crc) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t n = data.size();
  if (n < kStreamsFrom) return ~crc_words(~crc, p, n);
  // A record of the large case is 160 kB, written after every model run:
  // one chain of table look-ups waits on the one before, so four quarters
  // are taken side by side and their CRCs combined.
  const std::size_t quarter = n / 4 / 8 * 8;
  std::uint32_t c[4] = {~crc, ~0u, ~0u, ~0u};
  for (std::size_t done = 0; done < quarter; done += 8) {
    c[0] = crc_step(c[0], p + done);
    c[1] = crc_step(c[1], p + quarter + done);
    c[2] = crc_step(c[2], p + 2 * quarter + done);
    c[3] = crc_step(c[3], p + 3 * quarter + done);
  }
  std::uint32_t whole = ~c[0];
  for (std::size_t s = 1; s < 4; ++s) whole = combine(whole, ~c[s], quarter);
  return ~crc_words(~whole, p + 4 * quarter, n - 4 * quarter);
}

std::string encode_fingerprint(const JournalFingerprint& fingerprint) {
  std::string payload;
  put_u64(payload, fingerprint.hash);
  put_u32(payload, fingerprint.npar);
  put_u32(payload, fingerprint.ndep);
  return frame(kFingerprintRecord, payload);
}

void encode_run(const JournalRunView& run, std::string& out) {
  // The name's length is stored in a single byte, so longer names are cut to 255.
  const std::string_view job = run.job.substr(0, 255);
  // A job name of 3 characters with 2 parameters and 4 simulated values gives 1 + 3 + 4 + 8 * 6 =
  // 56 bytes, and 68 with the frame.
  const std::size_t payload = 1 + job.size() + 4 + 8 * (run.values.size() + run.simulated.size());
  out.clear();
  out.reserve(payload + 12);
  put_u32(out, kRunRecord);
  put_u32(out, static_cast<std::uint32_t>(payload));
  out.push_back(static_cast<char>(job.size()));
  out.append(job);
  put_u32(out, run.run);
  put_doubles(out, run.values);
  put_doubles(out, run.simulated);
  put_u32(out, crc32(out));
}

namespace {

// The longest payload a record of RESULT's journal can have: a longer
// length is damage, and is never read into memory.
std::size_t longest_payload(const DecodedJournal& result) {
  if (!result.has_fingerprint) return 16;
  return 1 + 255 + 4 +
         8 * (static_cast<std::size_t>(result.fingerprint.npar) + result.fingerprint.ndep);
}

}  // namespace

std::size_t decode_records(std::string_view text, bool at_end, DecodedJournal& result) {
  std::size_t pos = 0;
  while (!result.finished && pos < text.size()) {
    Cursor head(text.substr(pos));
    const auto kind = static_cast<std::uint32_t>(head.take(4));
    const auto length = static_cast<std::size_t>(head.take(4));
    if (head.ok() && length > longest_payload(result)) {
      result.status = JournalDecode::kDamaged;
      result.complete = false;
      result.finished = true;
      break;
    }
    const std::size_t whole = 8 + static_cast<std::size_t>(length) + 4;
    // Before the end, a record is judged only with bytes after it: whether
    // it is the last one decides between a torn tail and damage.
    if (!at_end && (!head.ok() || text.size() - pos <= whole)) return pos;
    if (!head.ok() || text.size() - pos < whole) {
      result.complete = false;  // cut short: a torn last record
      result.finished = true;
      break;
    }
    const std::string_view record = text.substr(pos, 8 + length);
    Cursor tail(text.substr(pos + 8 + length, 4));
    if (crc32(record) != static_cast<std::uint32_t>(tail.take(4))) {
      result.complete = false;
      result.finished = true;
      // A bad checksum anywhere but on the last record is damage, not a
      // torn write.
      if (pos + whole != text.size()) result.status = JournalDecode::kDamaged;
      break;
    }
    const std::string_view payload = record.substr(8);
    if (!result.has_fingerprint) {
      Cursor c(payload);
      result.fingerprint.hash = c.take(8);
      result.fingerprint.npar = static_cast<std::uint32_t>(c.take(4));
      result.fingerprint.ndep = static_cast<std::uint32_t>(c.take(4));
      if (kind != kFingerprintRecord || !c.ok() || !c.at_end()) {
        result.status = JournalDecode::kDamaged;
        result.finished = true;
        return pos;
      }
      result.has_fingerprint = true;
    } else {
      JournalRun run;
      if (kind != kRunRecord || !decode_run(payload, result.fingerprint, run)) {
        result.status = JournalDecode::kDamaged;
        result.complete = false;
        result.finished = true;
        break;
      }
      result.runs.push_back(std::move(run));
    }
    pos += whole;
    result.sound_length += whole;
  }
  if (at_end) finish_decoding(result);
  return pos;
}

void finish_decoding(DecodedJournal& result) {
  result.finished = true;
  if (!result.has_fingerprint && result.status == JournalDecode::kOk)
    result.status = JournalDecode::kDamaged;
}

DecodedJournal decode_journal(std::string_view text) {
  DecodedJournal result;
  if (text.substr(0, kJournalMagic.size()) != kJournalMagic) {
    result.status = JournalDecode::kNotAJournal;
    return result;
  }
  result.sound_length = kJournalMagic.size();
  decode_records(text.substr(kJournalMagic.size()), true, result);
  return result;
}

}  // namespace kalvorin
