/*
 * Turns the hidden main window's messages into actions on the host. Requests from other programs
 * are passed to the list window, and a schedules-changed notice becomes a bare reload request. The
 * reminder is shown and its answer stored. Both close requests are reposted to this window as a
 * close message, which then runs the teardown. Create must run first so the list window exists.
 * OnDestroy acts at most once, destroying the list window before ending the loop.
 */
#include "scheduler/app/CSkinMain.h"

#include "common/log/Log.h"
#include "interface/windows/ProgramWindows.h"
#include "platform/debug/DebugOutput.h"
#include "scheduler/app/SchedulerMessages.h"

namespace quorvane::scheduler {

using platform::WindowMessage;

bool CSkinMain::Create() {
  TESKTV::LOG::LogDebug(logger_, "[Entry][Create] ");
  host_.CreateListWindow();
  return true;
}

std::int64_t CSkinMain::HandleMessage(const WindowMessage& message) {
  switch (message.message) {
    case windows::WM_IEPG_RECORD:
      if (!host_.HasListWindow()) {
        platform::DebugOutput("[ERROR] CSkinMain::WindowProc WM_IEPG_RECORD  m_pSkinScheduleMgt is NULL");
        return 0;
      }
      platform::DebugPrintf("CSkinMain::WindowProc WM_IEPG_RECORD=%u, lParam=%lld", message.message,
                            static_cast<long long>(message.lParam));
      host_.PostToListWindow(message);
      return 0;
    case windows::WM_SCHEDULES_CHANGED:
      // The incoming parameters are dropped; the list window gets a plain reload request with zero
      // parameters.
      if (host_.HasListWindow()) host_.PostToListWindow({WM_RELOAD_SCHEDULES, 0, 0});
      return 0;
    case windows::WM_MCE_REMINDER:
      if (reminder_.ShouldShow()) reminder_.Remember(host_.ShowReminder());
      return 0;
    case windows::WM_SHOW_SCHEDULER:
      if (host_.HasListWindow()) host_.BringListWindowToFront();
      return 0;
    case windows::WM_CLOSE_AP:
      TESKTV::LOG::LogDebug(logger_, "WM_CLOSE_AP");
      // Queued rather than handled here, so the teardown runs in a later turn of the loop.
      host_.PostToSelf({platform::kCloseMessage, 0, 0});
      return 0;
    case windows::WM_CLOSE_SCHEDULER:
      host_.PostToSelf({platform::kCloseMessage, 0, 0});
      return 0;
    case platform::kCloseMessage:
      OnDestroy();
      return 0;
    default:
      return 0;
  }
}

void CSkinMain::DestroyListWindow() {
  if (host_.HasListWindow()) host_.DestroyListWindow();
}

void CSkinMain::OnDestroy() {
  // A second close message, or a direct call after teardown, does nothing.
  if (destroyed_) return;
  destroyed_ = true;
  TESKTV::LOG::LogDebug(logger_, "[Entry][OnDestroy] ");
  DestroyListWindow();
  host_.Quit();
}

}  // namespace quorvane::scheduler
