// The data-exchange registry: extensions, units, file names and record
// lengths.
#include "dx/dx_files.h"

#include "base/stop.h"
#include "base/text_util.h"
#include "input/words.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// Keeps one registry entry per lower-case extension and ties it to the unit of its open file.
// Opening normalises status and extension, finds or adds the entry, closes a file still open under
// it, then opens the new one on a free unit. Closing looks the entry up again and clears its unit
// but leaves it registered, so a later open reuses it. Entries are found by a linear search.
DxEntry* find(DxRegistry& registry, std::string_view lower) {
  for (DxEntry& entry : registry.entries) {
    if (entry.extension == lower) return &entry;
  }
  return nullptr;
}

// An absent or unlisted status becomes "UNKNOWN"; " old " becomes "OLD". The callers below compare
// against these exact upper-case words.
std::string normal_status(std::optional<std::string_view> status) {
  if (!status) return "UNKNOWN";
  const std::string upper = to_upper(trim(*status));
  for (const char* known : {"REPLACE", "SCRATCH", "OLD", "NEW"}) {
    if (upper == known) return upper;
  }
  return "UNKNOWN";
}

FileStatus file_status(std::string_view status) {
  if (status == "REPLACE") return FileStatus::kReplace;
  if (status == "SCRATCH") return FileStatus::kScratch;
  if (status == "OLD") return FileStatus::kOld;
  if (status == "NEW") return FileStatus::kNew;
  return FileStatus::kUnknown;
}

}  // namespace

std::string dx_file_name(std::string_view outname, std::string_view ext) {
  return trim(outname) + "." + to_lower(trim_right(ext));
}

int dx_record_length(std::string_view ext, std::string_view status) {
  const std::string lower = to_lower(trim_right(ext));
  int length = 2000;
  if (lower == "_mc" || lower == "_mv" || lower == "_mvp") {
    length = 13011;
  } else if (lower == "_s1" || lower == "_sd" || lower == "_su" || lower == "_supri" ||
             lower == "_suprip") {
    length = 13052;
  } else if (lower == "_eig") {
    length = 13110;
  } else {
    // An extension outside the lists keeps 2000 for every status, "OLD" included.
    return length;
  }
  // Files of the table read back may hold lines of any of the writers.
  return same_upper(status, "OLD") ? 300000 : length;
}

int UTL_DX_OPEN(RunContext& ctx, DxRegistry& registry, std::string_view outname,
                std::string_view ext, std::optional<std::string_view> status,
                std::optional<int> recl) {
  if (is_blank(ext)) return -1;
  const std::string how = normal_status(status);
  std::string lower;
  // Also enforces the length limit: an extension over 13 characters stops here, before the
  // registry is touched.
  UTL_CASE(ctx, ext, lower, -1, kDxExtensionLength);
  DxEntry* entry = find(registry, lower);
  if (!entry) {
    // Only a new extension can meet the limit; a registered one has been found above.
    if (registry.entries.size() >= static_cast<std::size_t>(MAXDX)) {
      set_error_text(ctx, "Error: Number of DX files exceeds MAXDX.  Increase MAXDX");
      UTL_STOP(ctx);
    }
    registry.entries.push_back(DxEntry{lower, 0, 0});
    // Taken after the push, which may move the entries to new storage.
    entry = &registry.entries.back();
  }
  entry->record_length = recl ? *recl : dx_record_length(lower, how);
  // The old file is closed before a unit is sought, so its buffered lines are on disk before the
  // new open.
  if (entry->unit > 0 && ctx.units.is_open(entry->unit)) ctx.units.close(entry->unit);
  const int unit = UTL_NEXTUNIT(ctx);
  const FileAction action = how == "OLD" ? FileAction::kRead : FileAction::kWrite;
  const bool opened =
      ctx.units.open(unit, dx_file_name(outname, lower), file_status(how), action) == 0;
  // After a failed open the extension stays registered with unit 0, so a later close finds it and
  // does not warn.
  entry->unit = opened ? unit : 0;
  return opened ? unit : -2;
}

bool UTL_DX_CLOSE(RunContext& ctx, DxRegistry& registry, std::string_view ext,
                  std::optional<std::string_view> status) {
  DxEntry* entry = find(registry, to_lower(trim_right(ext)));
  if (!entry) {
    const std::string stars = " " + std::string(75, '*');
    write_line(ctx, 0, "");
    write_line(ctx, 0, stars);
    write_line(ctx, 0,
               "      WARNING: \"" + trim_right(ext) +
                   "\" has not been defined as an extension for a data-exchange file");
    write_line(ctx, 0, "      (UTL_DX_CLOSE)");
    write_line(ctx, 0, stars);
    write_line(ctx, 0, "");
    // Nothing was open, so no write can have failed.
    return true;
  }
  bool complete = true;
  if (entry->unit > 0 && ctx.units.is_open(entry->unit)) {
    complete = ctx.units.close(entry->unit, status && same_upper(trim(*status), "DELETE"));
  }
  // Cleared even when the close reports a failure; the entry no longer refers to that unit.
  entry->unit = 0;
  return complete;
}

}  // namespace kalvorin
