// A report file written in large blocks through the unit table, replaced
// on each write; a failure stops the run with a message naming the file.
#ifndef KALVORIN_REPORT_REPORT_FILE_H_
#define KALVORIN_REPORT_REPORT_FILE_H_

#include <string>
#include <string_view>

#include "base/run_context.h"

namespace kalvorin {

class ReportFile {
 public:
  ReportFile(RunContext& ctx, std::string name);
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // The text not yet written; append to it, then call flush_if_full().
  std::string& text() { return buffer_; }
  void flush_if_full();
  // Writes the rest and closes the file.
  void close();

 private:
  void write_buffer();

  RunContext& ctx_;
  std::string name_;
  std::string buffer_;
  int unit_ = 0;
};

// TEXT as one CSV field: quoted, with doubled quotes, when it holds a
// comma, a quote or a line end.
void append_csv_field(std::string& out, std::string_view text);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_REPORT_FILE_H_
