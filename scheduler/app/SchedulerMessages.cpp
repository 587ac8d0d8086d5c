/*
 * Builds a static table that pairs each scheduler window message and the four bitmap-button
 * notifications with its name, and returns a view of it.
 */
#include "scheduler/app/SchedulerMessages.h"

#include <array>

#include "scheduler/skin/SkinButtonFace.h"

namespace quorvane::scheduler {

std::span<const SchedulerMessage> SchedulerMessages() {
  static constexpr std::array kMessages{
      SchedulerMessage{"WM_CLOSE_LIST", WM_CLOSE_LIST},
      SchedulerMessage{"WM_SCHEDULE_ACTIVE", WM_SCHEDULE_ACTIVE},
      SchedulerMessage{"WM_SCHEDULE_STOPPED", WM_SCHEDULE_STOPPED},
      SchedulerMessage{"WM_RELOAD_SCHEDULES", WM_RELOAD_SCHEDULES},
      SchedulerMessage{"kBmpBtnLButtonDown", skin::kBmpBtnLButtonDown},
      SchedulerMessage{"kBmpBtnLButtonUp", skin::kBmpBtnLButtonUp},
      SchedulerMessage{"kBmpBtnMouseHover", skin::kBmpBtnMouseHover},
      SchedulerMessage{"kBmpBtnMouseLeave", skin::kBmpBtnMouseLeave},
  };
  // The array is static, so the returned span stays valid for the whole run.
  return kMessages;
}

}  // namespace quorvane::scheduler
