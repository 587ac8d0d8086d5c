/*
 * Removes a device's schedules through automation::RemoveDeviceSchedules and turns its outcome
 * into either a count or an error message.
 */
#include "wizard/devicelist/ScheduleRemover.h"

#include <string>

#include "interface/client/DeviceSchedules.h"

namespace quorvane::wizard {

platform::Result<int> ServiceScheduleRemover::RemoveSchedulesOf(std::string_view device) {
  auto removed = automation::RemoveDeviceSchedules(device, options_);
  if (!removed) return platform::MakeError("schedules of " + std::string(device) + ": " + removed.error().message);
  // A partial removal is reported as an error that lists the failed ids, for example "schedules
  // not removed: a, b", even though some schedules did go.
  if (!removed->failed.empty()) {
    std::string failures;
    for (const auto& id : removed->failed) failures += (failures.empty() ? "" : ", ") + id;
    return platform::MakeError("schedules not removed: " + failures);
  }
  return static_cast<int>(removed->removed.size());
}

}  // namespace quorvane::wizard
