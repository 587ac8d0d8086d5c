/*
 * Finds which list row is the schedule being recorded and checks that its output file exists. A
 * missing file marks the record failed on the service. Each lookup reads a row's record through
 * GetScheduleProgram2, and any failed call is treated like a missing record. The file name is
 * built from the schedule's record path and description.
 */
#include "scheduler/schedule/ActiveRecording.h"

#include <sys/stat.h>

#include "platform/base/HResult.h"

namespace TESKTV::SCHEDULE {
inline namespace client {

namespace platform = quorvane::platform;
namespace wire = quorvane::wire;

namespace {

// The record of `id`, when the call got through and the service answered
// with one.
std::optional<wire::SCHEDULE_PROGRAM_BOX> ReadRecord(ScheduleService& service, std::string_view id) {
  platform::Result<quorvane::automation::BoxReply> reply = service.GetScheduleProgram2(id);
  // A transport failure, a failing HRESULT or a reply without a box all count as no record.
  if (!reply.ok() || !platform::Succeeded(reply->hr) || !reply->box) return std::nullopt;
  return std::move(*reply->box);
}

}  // namespace

std::optional<int> FindRecordingRow(ScheduleService* service, std::span<const std::string> rowIds,
                                    const ScheduleProgram& active) {
  if (service == nullptr) return std::nullopt;
  std::optional<int> found;
  for (std::size_t row = 0; row < rowIds.size(); ++row) {
    const std::optional<wire::SCHEDULE_PROGRAM_BOX> record = ReadRecord(*service, rowIds[row]);
    if (!record || record->nRecordStatus != kStatusRecording) continue;
    // Rows are matched on description only. The loop runs to the end, so when several recording
    // rows match, the last one is returned.
    if (ScheduleProgram::FromBox(*record).GetDescription() == active.GetDescription()) {
      found = static_cast<int>(row);
    }
  }
  return found;
}

std::string RecordingFileName(const ScheduleProgram& program) {
  // For example, a record path "/rec" and a description "News" give "/rec/News.ts".
  return program.GetRecPath() + "/" + program.GetDescription() + ".ts";
}

bool RecordingFileExists(const std::string& path) {
  struct stat info {};
  // Only a regular file counts, so a directory with that name does not.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

RecordingFileCheck CheckRecordingFile(ScheduleService* service, const ScheduleProgram* active,
                                      std::optional<std::string_view> rowId, const FileExistsProbe& exists) {
  RecordingFileCheck check;
  // Without an active schedule, the check is returned as default-constructed, with no file name.
  if (active == nullptr) return check;
  check.fileName = RecordingFileName(*active);
  if (service == nullptr) {
    check.outcome = RecordingFileOutcome::kNoConnection;
    return check;
  }
  std::optional<wire::SCHEDULE_PROGRAM_BOX> record;
  // A missing row id is reported the same way as a row the service could not read.
  if (rowId) record = ReadRecord(*service, *rowId);
  if (!record) {
    check.outcome = RecordingFileOutcome::kRowUnreadable;
    return check;
  }
  if (exists(check.fileName)) {
    check.outcome = RecordingFileOutcome::kFileFound;
    return check;
  }
  // The file is missing, so the record is written back with the failed status. The outcome is
  // kMarkedFailed whether or not that write succeeds, and statusStored tells which.
  record->nRecordStatus = kStatusFailed;
  const platform::Result<quorvane::automation::ErrReply> reply =
      service->ModifyScheduleStatus(*record, /*vUpdateFile=*/true);
  check.outcome = RecordingFileOutcome::kMarkedFailed;
  check.statusStored = reply.ok() && platform::Succeeded(reply->hr);
  return check;
}

}  // namespace client
}  // namespace TESKTV::SCHEDULE
