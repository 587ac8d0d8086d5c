/*
 * Turns each service event into a message queued for the list window, and sends nothing when no
 * owner was given.
 */
#include "scheduler/client/CScheduleServEvent.h"

#include "scheduler/app/SchedulerMessages.h"

namespace quorvane::scheduler {

void CScheduleServEvent::OnActiveSchedule2(const wire::SCHEDULE_PROGRAM_BOX& box) {
  if (owner_ == nullptr) return;
  // Replacing active_ releases the sink's share of the previous schedule; the posted pointer keeps
  // the new one alive.
  active_ = std::make_shared<const TESKTV::SCHEDULE::ScheduleProgram>(TESKTV::SCHEDULE::ScheduleProgram::FromBox(box));
  owner_->PostToListWindow({WM_SCHEDULE_ACTIVE, 0, 0}, active_);
}

void CScheduleServEvent::OnStopSchedule() {
  if (owner_ != nullptr) owner_->PostToListWindow({WM_SCHEDULE_STOPPED, 0, 0}, nullptr);
}

void CScheduleServEvent::OnInvokeCloseAP() {
  if (owner_ != nullptr) owner_->PostToListWindow({platform::kCloseMessage, 0, 0}, nullptr);
}

}  // namespace quorvane::scheduler
