// The extraction of simulated values: each model output file is read once,
// front to back, by the compiled instruction items.
#include "model/extraction.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/line_reads.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "base/thread_team.h"
#include "input/number_format.h"
#include "input/number_reader.h"
#include "input/words.h"
#include "model/instruction_compiler.h"
#include "model/instruction_set.h"
#include "model/line_scan.h"
#include "model/model_interface.h"
#include "model/value_lines.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

const std::string kHeader = "Error reading model output file(s): ";
constexpr int kOpenAttempts = 201;
constexpr int kOpenPauseMilliseconds = 1;
// A stretch of value lines shares its conversions from this many lines on:
// below it, waking the team costs more than it saves.
constexpr int kShareFrom = 8192;
// Members of a team chosen here; conversions of a model output file of
// ordinary size gain little beyond that.
constexpr unsigned kTeamMembers = 4;
// Value lines taken from the unit's block at a time (fewer when it holds
// fewer whole lines).
constexpr std::size_t kLineBatch = 1 << 16;

// Result of one instruction line.
enum class LineResult { kDone, kRetryPrimary, kFailed };

// The team for a stretch of LINES value lines under the setup's
// extraction_threads, started in HOLDER on first use; nullptr when the
// stretch converts on this thread.
ThreadTeam* team_for(std::shared_ptr<ThreadTeam>& holder, unsigned threads, int lines) {
  if (threads == 1 || lines < (threads == 0 ? kShareFrom : 1)) return nullptr;
  const unsigned members = threads == 0 ? std::min(hardware_threads(), kTeamMembers) : threads;
  if (members < 2) return nullptr;
  if (!holder || holder->size() != members) holder = std::make_shared<ThreadTeam>(members);
  return holder.get();
}

class Extractor {
 public:
  Extractor(RunContext& ctx, ModelInterfaceTable& mio, const InstructionProgram& program,
            const ModelRunSetup& setup, std::vector<double>& simval, std::string& instruction)
      : ctx_(ctx),
        mio_(mio),
        set_(mio.instructions),
        program_(program),
        iout_(setup.extraction_unit),
        ncat_(static_cast<int>(setup.read_category.size())),
        obsnam_(setup.observation_names),
        read_category_(setup.read_category),
        threads_(setup.extraction_threads),
        simval_(simval),
        instruction_(instruction),
        echo_(ctx.VERBOSE >= 4 && iout_ > 0) {}

  ~Extractor() {
    if (failed_) return;  // the failing file stays open, as the caller reports it
    close_file();
  }
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  bool run() {
    if (echo_) {
      write_line(ctx_, iout_, "");
      // List-style lines: one blank before each text, which has its own.
      write_line(ctx_, iout_, "  Extractions are printed because Verbose is > 3");
      write_line(ctx_, iout_, "  \"Extracted Item Name\"     \"Extracted Value\"");
    }
    const int nlines = program_.line_count();
    for (int i = 0; i < nlines;) {
      const bool stretch = reading_ && !echo_ && is_value_line(i);
      const LineResult result = stretch ? value_lines(i) : execute_line(i);
      if (result == LineResult::kFailed) {
        // The caller sees the instruction that failed.
        if (!no_instruction_) instruction_.assign(stored_instruction_line(set_, i));
        failed_ = true;
        return false;
      }
      if (stretch) continue;  // i is past the stretch
      i = result == LineResult::kRetryPrimary ? primary_line_ : i + 1;
    }
    if (!program_.unreferenced_error.empty()) {
      set_error_text(ctx_, program_.unreferenced_error);
      failed_ = true;
      return false;
    }
    if (echo_) write_line(ctx_, iout_, "");
    close_file();
    return true;
  }

 private:
  [[noreturn]] void over_long(std::string_view first_part) {
    write_line(ctx_, 0, "");
    write_line(ctx_, 0, " *** Probable programming error.");
    write_line(ctx_, 0, "   In MIO_EXT, NBLB exceeds available instruction length.");
    write_line(ctx_, 0, "   First part of instruction is:");
    write_line(ctx_, 0, "   " + std::string(first_part));
    UTL_STOP(ctx_);
  }

  [[noreturn]] void programmer_error(std::string_view message) {
    write_line(ctx_, iout_, std::string(message));
    UTL_STOP(ctx_);
  }

  bool error(const std::string& message) {
    set_error_text(ctx_, kHeader + message);
    return false;
  }

  // The failure MESSAGE followed by the line and file, kept out of the item loop.
  LineResult failed_at(const char* message) {
    error(message + where());
    return LineResult::kFailed;
  }

  std::string where() const {
    return std::to_string(line_number_) + " of model output file " +
           shown_file_name(current_file()) + ".";
  }

  const std::string& current_file() const { return mio_.MODOUTFILE[file_index_]; }

  std::string_view text_of(TextRef ref) const { return program_.text(ref); }

  // Line I is "l1 !name!": one line read and one value from its first word.
  bool is_value_line(int i) const { return program_.value_run_end[i] > i; }

  const InstructionItem& value_item(int i) const {
    return program_.items[program_.first_item[i] + 1];
  }

  // Runs the value lines from line I on, as execute_line would one by one:
  // lines are taken from the unit's block a batch at a time, their values
  // read (on the team when the stretch is long), then stored in file order
  // up to the first line that fails. I ends past them, or at the line that
  // failed.
  LineResult value_lines(int& i) {
    const int end = program_.value_run_end[i];
    // What each line's first item sets.
    primary_line_ = -1;
    only_markers_ = false;
    InstructionSet& set = mio_.instructions;
    ThreadTeam* team = team_for(set.extraction_team, threads_, end - i);
    const std::size_t batch = std::min<std::size_t>(static_cast<std::size_t>(end - i), kLineBatch);
    std::vector<std::string_view>& views = set.value_line_views;
    if (views.size() < batch) views.resize(batch);
    std::size_t count = 0;
    while (i < end) {
      const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(end - i), batch);
      ReadStatus status = ReadStatus::kOk;
      count = ctx_.units.read_line_views(unit_, std::span(views.data(), wanted), kModelLineLength,
                                         status);
      if (count == 0) {
        if (status == ReadStatus::kTooLong) stop_line_too_long(ctx_, unit_);
        read_failed(status);
        return LineResult::kFailed;
      }
      const ValueLinesRead read =
          read_value_lines(std::span<const std::string_view>(views.data(), count),
                           program_.value_observation.data() + i, simval_.data(),
                           set.replaced_values, team);
      if (read.first_failure < count) {
        i += static_cast<int>(read.first_failure);
        line_number_ += static_cast<long>(read.first_failure) + 1;
        if (read.outcome == ValueLineOutcome::kNotFound) {
          cannot_find(value_item(i));
        } else {
          cannot_read(value_item(i));
        }
        return LineResult::kFailed;
      }
      i += static_cast<int>(count);
      line_number_ += static_cast<long>(count);
    }
    // The last line stays current for an item that continues it.
    take_current_line(views[count - 1]);
    std::string scratch;
    position_ = read_value_line(views[count - 1], scratch).end;
    return LineResult::kDone;
  }

  LineResult execute_line(int i) {
    const std::size_t first = program_.first_item[i];
    const std::size_t end = program_.first_item[i + 1];
    for (std::size_t k = first; k < end; ++k) {
      LineResult result = step(i, program_.items[k], k == first);
      if (result != LineResult::kDone) return result;
    }
    return LineResult::kDone;
  }

  // Executes ITEM of instruction line I; FIRST when it is the line's first.
  LineResult step(int i, const InstructionItem& item, bool first) {
    switch (item.kind) {
      case ItemKind::kError:
        set_error_text(ctx_, std::string(text_of(item.text)));
        return LineResult::kFailed;
      case ItemKind::kOverLongLine:
        over_long(text_of(item.text));
      case ItemKind::kBadFileMark:
        programmer_error(text_of(item.text));
      default:
        break;
    }
    if (first && item.kind != ItemKind::kContinuation && item.kind != ItemKind::kPseudoLine) {
      primary_line_ = -1;
      only_markers_ = false;
    }
    if (item.kind == ItemKind::kPseudoLine)
      return start_file(item.number) ? LineResult::kDone : LineResult::kFailed;
    if (!reading_) return LineResult::kDone;
    if (item.kind == ItemKind::kPrimaryMarker) primary_line_ = i;
    return execute(item);
  }

  bool start_file(int category) {
    close_file();
    if (category < 1 || category > ncat_)
      programmer_error("Programmer error: In MIO_EXT, MCVFLAG invalid");
    ++file_index_;
    reading_ = read_category_[category - 1];
    line_number_ = 0;
    line_ = {};
    length_ = 0;
    position_ = 0;
    if (!reading_) return true;
    const std::string name = trim_right(current_file());
    unit_ = UTL_NEXTUNIT(ctx_);
    for (int attempt = 1;; ++attempt) {
      if (ctx_.units.open(unit_, name, FileStatus::kOld, FileAction::kRead) == 0) return true;
      ctx_.env().sleep_milliseconds(kOpenPauseMilliseconds);
      if (attempt == kOpenAttempts) break;
    }
    unit_ = -1;
    no_instruction_ = true;
    return error("cannot open model output file " + shown_file_name(current_file()) + ".");
  }

  void close_file() {
    if (unit_ >= 0) ctx_.units.close(unit_);
    unit_ = -1;
  }

  bool read_failed(ReadStatus status) {
    if (status == ReadStatus::kEnd)
      return error("unexpected end to model output file " + shown_file_name(current_file()) + ".");
    no_instruction_ = true;
    set_error_text(ctx_,
                   "Unable to read model output file " + shown_file_name(current_file()) + ".");
    return false;
  }

  // Makes LINE, as read, the current line: its tabs expanded, its length
  // without trailing blanks, nothing of it consumed.
  void take_current_line(std::string_view line) {
    line_ = line;
    if (std::memchr(line_.data(), '\t', line_.size())) {
      expand_tabs(line_, expanded_);
      line_ = expanded_;
    }
    std::size_t last = line_.find_last_not_of(' ');
    length_ = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
    position_ = 0;
  }

  bool read_line() {
    std::string_view line;
    ReadStatus status = kalvorin::read_line_view(ctx_, unit_, line, kModelLineLength);
    if (status != ReadStatus::kOk) return read_failed(status);
    ++line_number_;
    take_current_line(line);
    return true;
  }

  std::string_view current_line() const { return line_.substr(0, length_); }

  bool blank_at(int column) const { return line_[column - 1] == ' '; }

  // Reads N lines (at least one).
  bool advance(int n) {
    for (int k = 0; k < (n > 1 ? n : 1); ++k)
      if (!read_line()) return false;
    return true;
  }

  // Reads lines up to the first that holds the marker of ITEM.
  bool primary_marker(const InstructionItem& item) {
    for (;;) {
      if (!read_line()) return false;
      std::size_t at = find_text(current_line(), text_of(item.text), 0);
      if (at != std::string_view::npos) {
        position_ = static_cast<int>(at + item.text.length);
        return true;
      }
    }
  }

  LineResult execute(const InstructionItem& item) {
    const LineResult failed = LineResult::kFailed;
    switch (item.kind) {
      case ItemKind::kContinuation:
        return LineResult::kDone;
      case ItemKind::kLineAdvance:
        only_markers_ = false;
        return advance(item.number) ? LineResult::kDone : failed;
      case ItemKind::kPrimaryMarker:
        only_markers_ = true;
        return primary_marker(item) ? LineResult::kDone : failed;
      case ItemKind::kSecondaryMarker: {
        std::size_t at = find_text(current_line(), text_of(item.text), position_);
        if (at != std::string_view::npos) {
          position_ = static_cast<int>(at + item.text.length);
          return LineResult::kDone;
        }
        if (only_markers_ && primary_line_ >= 0) return LineResult::kRetryPrimary;
        return failed_at("unable to find secondary marker on line ");
      }
      case ItemKind::kWhitespace: {
        only_markers_ = false;
        const std::string_view line = current_line();
        const std::size_t blank = position_ < length_ ? next_blank(line, position_) : line.size();
        if (blank == line.size())
          return failed_at(
              "unable to find requested whitespace, or whitespace precedes end of line at line ");
        // The line ends in a non-blank, so one follows.
        position_ = static_cast<int>(next_nonblank(line, blank));
        return LineResult::kDone;
      }
      case ItemKind::kTab:
        only_markers_ = false;
        if (item.number < position_)
          return failed_at("backwards move to tab position not allowed on line ");
        position_ = item.number;
        if (item.number > length_) return failed_at("tab position beyond end of line at line ");
        return LineResult::kDone;
      case ItemKind::kDummy:
      case ItemKind::kNonFixed:
        only_markers_ = false;
        return non_fixed(item) ? LineResult::kDone : failed;
      case ItemKind::kFixed:
      case ItemKind::kSemiFixed:
        only_markers_ = false;
        return fixed(item) ? LineResult::kDone : failed;
      default:  // pseudo-lines and failures are handled before
        break;
    }
    return LineResult::kDone;
  }

  // "  {name}" and, from column 30, the value in general format.
  void echo_value(const std::string& name, double value) {
    std::string text = "  " + trim_right(name);
    if (text.size() < 29) text.resize(29, ' ');
    write_line(ctx_, iout_, text + edit_G(value, 12, 5));
  }

  bool cannot_find(const InstructionItem& item) {
    const std::string name = item.kind == ItemKind::kDummy ? "dum" : trim_right(text_of(item.text));
    return error("cannot find extract-value \"" + name + "\" on line " + where());
  }

  bool cannot_read(const InstructionItem& item) {
    return error("cannot read extract-value \"" + trim_right(text_of(item.text)) + "\" from line " +
                 where());
  }

  bool store(const InstructionItem& item, double value) {
    simval_[item.observation] = value;
    if (echo_) echo_value(obsnam_[item.observation], value);
    return true;
  }

  bool non_fixed(const InstructionItem& item) {
    const std::string_view line = current_line();
    const std::size_t start = position_ < length_ ? next_nonblank(line, position_) : line.size();
    if (start == line.size()) return cannot_find(item);
    const std::size_t end = next_blank(line, start);
    if (item.kind == ItemKind::kDummy) {
      position_ = static_cast<int>(end);
      return true;
    }
    double value = 0.0;
    if (read_real_token(line.substr(start, end - start), value)) {
      position_ = static_cast<int>(end);
      return store(item, value);
    }
    // A number directly followed by the next marker's text.
    if (item.retry_marker.length > 0) {
      std::size_t marker = find_text(line, text_of(item.retry_marker), start + 1);
      if (marker != std::string_view::npos && marker < end &&
          read_real_token(line.substr(start, marker - start), value)) {
        position_ = static_cast<int>(marker);
        return store(item, value);
      }
    }
    return cannot_read(item);
  }

  bool fixed(const InstructionItem& item) {
    if (item.c1 > length_) return cannot_find(item);
    int first = item.c1;
    int last = item.c2 < length_ ? item.c2 : length_;
    if (item.kind == ItemKind::kSemiFixed) {
      if (blank_at(last)) {
        while (last >= first && blank_at(last)) --last;
        if (last < first) return cannot_find(item);
      } else {
        while (last < length_ && !blank_at(last + 1)) ++last;
      }
      if (blank_at(first)) {
        ++first;
      } else {
        while (first > 1 && !blank_at(first - 1)) --first;
      }
    } else if (is_blank(current_line().substr(first - 1, last - first + 1))) {
      return cannot_find(item);
    }
    double value = 0.0;
    if (!read_real_field(current_line().substr(first - 1, last - first + 1), value))
      return cannot_read(item);
    position_ = last;
    return store(item, value);
  }

  RunContext& ctx_;
  ModelInterfaceTable& mio_;
  const InstructionSet& set_;
  const InstructionProgram& program_;
  int iout_;
  int ncat_;
  const std::vector<std::string>& obsnam_;
  const std::vector<bool>& read_category_;
  unsigned threads_;
  std::vector<double>& simval_;
  std::string& instruction_;
  bool no_instruction_ = false;  // a failure that returns no instruction
  bool echo_;

  int file_index_ = -1;
  int unit_ = -1;
  bool reading_ = false;
  bool failed_ = false;
  std::string_view line_;  // the unit's own buffer, or expanded_
  std::string expanded_;   // the current line with its tabs expanded
  int length_ = 0;
  int position_ = 0;  // last column consumed (from 1; 0 before the first)
  long line_number_ = 0;
  int primary_line_ = -1;
  bool only_markers_ = false;
};

}  // namespace

int MIO_EXT(RunContext& ctx, ModelInterfaceTable& mio, const ModelRunSetup& setup,
            std::vector<double>& simval, std::string& instruction) {
  const std::vector<std::string>& obsnam = setup.observation_names;
  const int ndep = static_cast<int>(obsnam.size());
  instruction.clear();
  std::shared_ptr<const InstructionProgram>& program = mio.instructions.program;
  if (!program || program->ndep != ndep) program = compile_instructions(mio, obsnam, ndep);
  Extractor extractor(ctx, mio, *program, setup, simval, instruction);
  return extractor.run() ? 0 : 1;
}

}  // namespace kalvorin
