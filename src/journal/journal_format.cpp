// Encoding and decoding of the run journal's records.
#include "journal/journal_format.h"

#include <array>
#include <bit>
#include <cstring>

namespace kalvorin {
namespace {

constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = make_crc_table();

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
void put_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
void put_doubles(std::string& out, const std::vector<double>& values) {
  for (double v : values) put_u64(out, std::bit_cast<std::uint64_t>(v));
}

std::string frame(std::uint32_t kind, const std::string& payload) {
  std::string record;
  record.reserve(payload.size() + 12);
  put_u32(record, kind);
  put_u32(record, static_cast<std::uint32_t>(payload.size()));
  record += payload;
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
    if (data_.size() - pos_ < static_cast<std::size_t>(bytes)) {
      ok_ = false;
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
  return c.ok() && c.at_end();
}

}  // namespace

std::uint32_t crc32(std::string_view data, std::uint32_t crc) {
  crc = ~crc;
  for (char ch : data) crc = kCrcTable[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

std::string encode_fingerprint(const JournalFingerprint& fingerprint) {
  std::string payload;
  put_u64(payload, fingerprint.hash);
  put_u32(payload, fingerprint.npar);
  put_u32(payload, fingerprint.ndep);
  return frame(kFingerprintRecord, payload);
}

std::string encode_run(const JournalRun& run) {
  std::string payload;
  payload.reserve(1 + run.job.size() + 4 + 8 * (run.values.size() + run.simulated.size()));
  const std::size_t job_length = std::min<std::size_t>(run.job.size(), 255);
  payload.push_back(static_cast<char>(job_length));
  payload.append(run.job, 0, job_length);
  put_u32(payload, run.run);
  put_doubles(payload, run.values);
  put_doubles(payload, run.simulated);
  return frame(kRunRecord, payload);
}

DecodedJournal decode_journal(std::string_view text) {
  DecodedJournal result;
  if (text.substr(0, kJournalMagic.size()) != kJournalMagic) {
    result.status = JournalDecode::kNotAJournal;
    return result;
  }
  std::size_t pos = kJournalMagic.size();
  result.sound_length = pos;
  while (pos < text.size()) {
    Cursor head(text.substr(pos));
    const auto kind = static_cast<std::uint32_t>(head.take(4));
    const auto length = static_cast<std::size_t>(head.take(4));
    const std::size_t whole = 8 + static_cast<std::size_t>(length) + 4;
    if (!head.ok() || text.size() - pos < whole) {
      result.complete = false;  // cut short: a torn last record
      break;
    }
    const std::string_view record = text.substr(pos, 8 + length);
    Cursor tail(text.substr(pos + 8 + length, 4));
    if (crc32(record) != static_cast<std::uint32_t>(tail.take(4))) {
      result.complete = false;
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
        return result;
      }
      result.has_fingerprint = true;
    } else {
      JournalRun run;
      if (kind != kRunRecord || !decode_run(payload, result.fingerprint, run)) {
        result.status = JournalDecode::kDamaged;
        result.complete = false;
        break;
      }
      result.runs.push_back(std::move(run));
    }
    pos += whole;
    result.sound_length = pos;
  }
  if (!result.has_fingerprint && result.status == JournalDecode::kOk)
    result.status = JournalDecode::kDamaged;
  return result;
}

}  // namespace kalvorin
