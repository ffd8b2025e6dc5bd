// Report files through the unit table.
#include "report/report_file.h"

#include "base/run_settings.h"
#include "base/stop.h"
#include "input/words.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

constexpr std::size_t kBlock = 1 << 20;

[[noreturn]] void stop_on_file(RunContext& ctx, std::string_view what, const std::string& name) {
  set_error_text(ctx, std::string(what) + ": \"" + name + "\"");
  UTL_PRINT_ERROR_TEXT(ctx, IOUT);
  UTL_STOP(ctx);
}

}  // namespace

ReportFile::ReportFile(RunContext& ctx, std::string name) : ctx_(ctx), name_(std::move(name)) {
  unit_ = UTL_NEXTUNIT(ctx_);
  if (ctx_.units.open(unit_, name_, FileStatus::kReplace, FileAction::kWrite) != 0) {
    unit_ = 0;
    stop_on_file(ctx_, "Error opening file", name_);
  }
  // The extra quarter leaves room for the chunk that takes the text past kBlock, so the buffer
  // need not grow if that chunk overshoots by at most 262144 bytes.
  buffer_.reserve(kBlock + kBlock / 4);
}

ReportFile::~ReportFile() {
  // Reached with an open unit only when close() was not; text still in the buffer is not written.
  if (unit_ > 0) ctx_.units.close(unit_);
}

void ReportFile::write_buffer() {
  if (!ctx_.units.write_text(unit_, buffer_)) stop_on_file(ctx_, "Error writing file", name_);
  buffer_.clear();
}

void ReportFile::flush_if_full() {
  if (buffer_.size() >= kBlock) write_buffer();
}

void ReportFile::close() {
  write_buffer();
  const int unit = unit_;
  // Cleared before the unit is closed, so that the destructor cannot close it a second time, even
  // after a failure here.
  unit_ = 0;
  if (!ctx_.units.close(unit)) stop_on_file(ctx_, "Error writing file", name_);
}

void append_csv_field(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (char c : text) {
    // Doubles an inner quote: k"3 becomes "k""3", while k,2 only gains the outer quotes.
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace kalvorin
