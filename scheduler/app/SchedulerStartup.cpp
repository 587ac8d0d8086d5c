/*
 * Claims the single-instance mutex under rules taken from the command line. The first instance
 * keeps it; a later one releases it and asks the running main window to show its list.
 */
#include "scheduler/app/SchedulerStartup.h"

#include "interface/windows/ProgramWindows.h"
#include "platform/debug/DebugOutput.h"
#include "platform/winmsg/RemoteWindow.h"

namespace quorvane::scheduler {

platform::Result<std::optional<platform::SingleInstance>> ClaimSchedulerInstance(std::string_view commandLine,
                                                                               platform::Clock& clock) {
  auto claimed = platform::SingleInstance::Claim(platform::SchedulerInstanceRules(commandLine), clock);
  if (!claimed.ok()) return claimed.error();
  if (claimed->IsFirst()) return std::optional<platform::SingleInstance>(std::move(*claimed));
  // The refused claim is closed at once. A missing window or a failed post is only logged, and the
  // result is still empty, not an error.
  claimed->Close();
  if (auto running = platform::FindWindow(windows::kSchedulerClass)) {
    const platform::Status posted = platform::PostMessage(*running, windows::WM_SHOW_SCHEDULER);
    if (!posted.ok()) platform::DebugOutput("[CScheduleApp] WM_SHOW_SCHEDULER: " + posted.error().message);
  }
  return std::optional<platform::SingleInstance>();
}

}  // namespace quorvane::scheduler
