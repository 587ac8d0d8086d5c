/*
 * Removes the schedules naming a given device through the automation client. The count is read and
 * bounded, then each schedule is fetched by index and its device compared without regard to case.
 * Matching IDs are collected first and deleted afterwards. Each deletion goes into the removed or
 * failed list.
 */
#include "interface/client/DeviceSchedules.h"

#include "platform/base/HResult.h"
#include "platform/base/Utf16.h"

namespace quorvane::automation {

bool ScheduleNamesDevice(const wire::SCHEDULE_PROGRAM_BOX& box, std::string_view device) {
  // The name cut exactly as the record's field would cut it.
  wire::SCHEDULE_PROGRAM_BOX stored{};
  // Storing then reading back truncates device to the record's field width, so a longer name still
  // matches a stored, cut one; a name that reads back empty matches nothing.
  wire::SetText(stored.device, device);
  const std::string wanted = wire::GetText(stored.device);
  return !wanted.empty() && platform::EqualsIgnoringCase(wire::GetText(box.device), wanted);
}

platform::Result<DeviceSchedulesRemoved> RemoveDeviceSchedules(ScheduleProgramClient& client,
                                                               std::string_view device) {
  const auto count = client.GetScheduleProgramNum();
  if (!count) return platform::MakeError("schedule count: " + count.error().message);
  if (platform::Failed(count->hr)) return platform::MakeError("the service gave no schedule count");
  if (count->nNum < 0 || count->nNum > kMaxDeviceSchedules) {
    return platform::MakeError("implausible schedule count " + std::to_string(count->nNum));
  }

  std::vector<std::string> ids;
  for (std::int32_t i = 0; i < count->nNum; ++i) {
    const auto reply = client.GetScheduleProgramEx2(i);
    if (!reply) return platform::MakeError("schedule " + std::to_string(i) + ": " + reply.error().message);
    // A schedule removed meanwhile by someone else leaves a gap at the end.
    if (platform::Failed(reply->hr) || !reply->box) continue;
    if (ScheduleNamesDevice(*reply->box, device)) ids.push_back(wire::GetText(reply->box->ID));
  }

  DeviceSchedulesRemoved result;
  // A missing reply or failed HRESULT puts the ID in failed, and the loop goes on with the
  // remaining IDs.
  for (auto& id : ids) {
    const auto reply = client.DelScheduleProgram(id);
    (reply && platform::Succeeded(reply->hr) ? result.removed : result.failed).push_back(std::move(id));
  }
  return result;
}

platform::Result<DeviceSchedulesRemoved> RemoveDeviceSchedules(std::string_view device, ClientOptions options) {
  auto connected = ScheduleProgramClient::Connect(options);
  if (!connected) return platform::MakeError("schedule service not reached: " + connected.error().message);
  // The connection is released whether or not removal succeeded; the release result is ignored.
  auto result = RemoveDeviceSchedules(**connected, device);
  (void)(*connected)->Release();
  return result;
}

}  // namespace quorvane::automation
