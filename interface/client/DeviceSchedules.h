#pragma once
// Removing the schedules that name a device, through the schedule service:
// what a device list does after it has removed a device, since its
// question tells the user that the device's schedules go with it.

#include <string>
#include <string_view>
#include <vector>

#include "interface/client/ScheduleProgramClient.h"
#include "interface/record/ScheduleProgramBox.h"
#include "platform/base/Result.h"

namespace quorvane::automation {

// More schedules than any list holds; a count above it is not believed.
inline constexpr int kMaxDeviceSchedules = 10000;

// Whether the schedule's device is `device`. The record keeps at most 255
// UTF-16 units of the name, so the name is compared as the record would
// store it; letter case does not count, as device names are registry key
// names.
bool ScheduleNamesDevice(const wire::SCHEDULE_PROGRAM_BOX& box, std::string_view device);

struct DeviceSchedulesRemoved {
  std::vector<std::string> removed;  // IDs the service removed
  std::vector<std::string> failed;   // IDs the service refused to remove
};

// Removes every schedule of the service whose device is `device`. The IDs
// are collected first and then removed by ID, as a removal shifts the
// indices of the schedules after it. An error when the schedules could not
// be read; IDs the service refuses are listed, the others still go.
platform::Result<DeviceSchedulesRemoved> RemoveDeviceSchedules(ScheduleProgramClient& client, std::string_view device);

// The same through a connection of its own, released afterwards.
platform::Result<DeviceSchedulesRemoved> RemoveDeviceSchedules(std::string_view device, ClientOptions options = {});

}  // namespace quorvane::automation
