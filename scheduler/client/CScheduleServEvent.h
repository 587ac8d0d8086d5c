#pragma once
// The list window's ear on the service: each event becomes a message
// queued for the list window, which handles it in its own turn.
//
// The schedule that starts recording travels with WM_SCHEDULE_ACTIVE as a
// shared object: the sink keeps it until the next one comes, the list
// window for as long as its file check needs it.

#include <memory>

#include "interface/client/ScheduleProgramEvents.h"
#include "platform/loop/WindowMessage.h"
#include "scheduler/schedule/ScheduleProgram.h"

namespace quorvane::scheduler {

using ActiveProgram = std::shared_ptr<const TESKTV::SCHEDULE::ScheduleProgram>;

// Where the sink's messages go: the list window's queue.
class ListWindowQueue {
 public:
  virtual ~ListWindowQueue() = default;
  // `program` is set for WM_SCHEDULE_ACTIVE only.
  virtual void PostToListWindow(const platform::WindowMessage& message, ActiveProgram program) = 0;
};

class CScheduleServEvent final : public automation::ScheduleProgramEvents {
 public:
  // A sink without a list window ignores the recording event.
  explicit CScheduleServEvent(ListWindowQueue* owner) : owner_(owner) {}

  void OnActiveSchedule2(const wire::SCHEDULE_PROGRAM_BOX& box) override;
  void OnStopSchedule() override;
  void OnInvokeCloseAP() override;
  // The countdown before the after-recording action is not the
  // scheduler's business: OnInVokeRemainTime keeps the default (nothing).

  const ActiveProgram& activeProgram() const { return active_; }

 private:
  ListWindowQueue* owner_;
  ActiveProgram active_;
};

}  // namespace quorvane::scheduler
