#include "wizard/devicelist/ScheduleRemover.h"

#include <string>
#include <vector>

#include "platform/base/Utf16.h"

namespace quorvane::wizard {

platform::Result<int> ServiceScheduleRemover::RemoveSchedulesOf(std::string_view device) {
  auto connected = automation::ScheduleProgramClient::Connect(options_);
  if (!connected) return platform::MakeError("schedule service not reached: " + connected.error().message);
  automation::ScheduleProgramClient& client = **connected;

  const auto count = client.GetScheduleProgramNum();
  if (!count) return platform::MakeError("schedule count: " + count.error().message);
  if (platform::Failed(count->hr)) return platform::MakeError("the service gave no schedule count");
  if (count->nNum < 0 || count->nNum > kMaxSchedules) {
    return platform::MakeError("implausible schedule count " + std::to_string(count->nNum));
  }

  // IDs first: removing shifts the indices of the schedules after it.
  std::vector<std::string> ids;
  for (std::int32_t i = 0; i < count->nNum; ++i) {
    const auto reply = client.GetScheduleProgramEx2(i);
    if (!reply || platform::Failed(reply->hr) || !reply->box) continue;
    if (platform::EqualsIgnoringCase(wire::GetText(reply->box->device), device)) {
      ids.push_back(wire::GetText(reply->box->ID));
    }
  }
  int removed = 0;
  std::string failures;
  for (const auto& id : ids) {
    const auto reply = client.DelScheduleProgram(id);
    if (reply && platform::Succeeded(reply->hr)) {
      ++removed;
    } else {
      failures += (failures.empty() ? "" : ", ") + id;
    }
  }
  (void)client.Release();
  if (!failures.empty()) return platform::MakeError("schedules not removed: " + failures);
  return removed;
}

}  // namespace quorvane::wizard
