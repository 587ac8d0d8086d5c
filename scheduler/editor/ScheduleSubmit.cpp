/*
 * Sends the saved schedule to the service and tells the editor what to do next: reload the list,
 * show an error text, or do neither. The schedule is converted into the local copy of base before
 * either call.
 */
#include "scheduler/editor/ScheduleSubmit.h"

#include "platform/base/HResult.h"
#include "platform/debug/DebugOutput.h"
#include "scheduler/schedule/ErrorNumberText.h"

namespace quorvane::scheduler {

SubmitResult SubmitSchedule(TESKTV::SCHEDULE::ScheduleService* service, EditorPurpose purpose,
                            const TESKTV::SCHEDULE::ScheduleProgram& program, wire::SCHEDULE_PROGRAM_BOX base,
                            const LanguageTable& texts) {
  SubmitResult result;
  if (service == nullptr) {
    platform::DebugOutput("[ScheduleEditor] no service connection: the schedule was not stored");
    return result;
  }
  // A failed conversion sends nothing and asks for no reload.
  if (const platform::Status converted = program.ToBox(base); !converted) {
    platform::DebugOutput("[ScheduleEditor] schedule not stored: " + converted.error().message);
    return result;
  }
  if (purpose == EditorPurpose::Update) {
    const auto reply = service->UpdateScheduleProgram2(base, true);
    if (!reply) platform::DebugOutput("[ScheduleEditor] UpdateScheduleProgram2: " + reply.error().message);
    // Reload is set even when the update call itself failed.
    result.reload = true;
    return result;
  }
  const auto reply = service->AddScheduleProgram2(base);
  if (!reply) {
    platform::DebugOutput("[ScheduleEditor] AddScheduleProgram2: " + reply.error().message);
    return result;
  }
  // When the add arrived but was refused, the result carries the error number's text and no
  // reload, so the editor stays open.
  if (platform::Failed(reply->hr)) {
    result.errorText = TESKTV::SCHEDULE::ErrorNumberText(reply->nErr, texts);
    return result;
  }
  result.reload = true;
  return result;
}

}  // namespace quorvane::scheduler
