#pragma once
// Removing the schedules that name a device, once the device itself has
// been removed from the list: the device list's question announces it.

#include <string_view>

#include "interface/client/ScheduleProgramClient.h"
#include "platform/base/Result.h"

namespace quorvane::wizard {

class ScheduleRemover {
 public:
  virtual ~ScheduleRemover() = default;
  // Removes every schedule whose device is `device` (ignoring letter case,
  // as device names are registry key names); returns how many went.
  virtual platform::Result<int> RemoveSchedulesOf(std::string_view device) = 0;
};

// Through the schedule service's automation interface, as Kitroster does
// (interface/client/DeviceSchedules).
class ServiceScheduleRemover final : public ScheduleRemover {
 public:
  explicit ServiceScheduleRemover(automation::ClientOptions options = {}) : options_(options) {}
  platform::Result<int> RemoveSchedulesOf(std::string_view device) override;

 private:
  automation::ClientOptions options_;
};

}  // namespace quorvane::wizard
