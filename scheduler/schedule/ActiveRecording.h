#pragma once
// What the list window does about the schedule the service has started
// recording: find its row when the service announces it, and 30 seconds
// later check that the recording file is there, marking the schedule as
// failed when it is not. The window keeps the timer and its two members
// (the active program and its row); these functions make the decisions
// and the service calls.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scheduler/schedule/ScheduleProgram.h"
#include "scheduler/schedule/ScheduleService.h"

namespace TESKTV::SCHEDULE {
inline namespace client {

// nRecordStatus values.
inline constexpr std::int32_t kStatusNotRun = 0;
inline constexpr std::int32_t kStatusRecording = 1;
inline constexpr std::int32_t kStatusFailed = 2;

// The row of the schedule being recorded: of the rows (schedule IDs in row
// order) whose record reads with status 1 and the description of `active`
// (exact, case-sensitive), the last one. Rows that cannot be read are
// skipped; nothing without a connection (null `service`) or a match.
std::optional<int> FindRecordingRow(ScheduleService* service, std::span<const std::string> rowIds,
                                    const ScheduleProgram& active);

// Where the recording of `program` is written: recpath, '/', description, ".ts".
std::string RecordingFileName(const ScheduleProgram& program);

// Whether a regular file is at `path` (a link to one counts; a folder of
// that name does not).
bool RecordingFileExists(const std::string& path);
using FileExistsProbe = std::function<bool(const std::string& path)>;

enum class RecordingFileOutcome {
  kNothingActive,  // no active program: nothing done
  kNoConnection,   // no service: no call made, nothing changed
  kRowUnreadable,  // no row, or its record could not be read: nothing changed
  kFileFound,      // the recording is there: nothing changed
  kMarkedFailed,   // no recording: the row's record was sent back with status 2
};

struct RecordingFileCheck {
  RecordingFileOutcome outcome = RecordingFileOutcome::kNothingActive;
  std::string fileName;       // the name looked for; empty when nothing was active
  bool statusStored = false;  // kMarkedFailed: the service accepted the status
  // The window forgets the active program and row (row -1, program null).
  bool ResetsActive() const { return outcome == RecordingFileOutcome::kMarkedFailed; }
};

// The check when its timer fires. `rowId` is the schedule ID of the active
// row (nothing when the window has none). The row's record is read first;
// when that succeeds and `exists` finds no file, its status becomes 2 and
// is stored with ModifyScheduleStatus, updating the schedule file.
RecordingFileCheck CheckRecordingFile(ScheduleService* service, const ScheduleProgram* active,
                                      std::optional<std::string_view> rowId,
                                      const FileExistsProbe& exists = RecordingFileExists);

}  // namespace client
}  // namespace TESKTV::SCHEDULE
