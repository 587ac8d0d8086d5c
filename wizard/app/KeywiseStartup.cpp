/*
 * Decides at start whether this process keeps running. The command line becomes an optional launch
 * mode, and then the single-instance claim is tried. When another instance already holds the
 * claim, or the claim cannot be made, the request is posted to that instance's tray window. This
 * process ends only when such a tray window is found; otherwise it runs, keeping the claimed
 * instance when there is one.
 */
#include "wizard/app/KeywiseStartup.h"

#include <chrono>

#include "interface/windows/ProgramWindows.h"
#include "platform/debug/DebugOutput.h"
#include "platform/winmsg/RemoteWindow.h"
#include "wizard/tray/TrayMessages.h"

namespace quorvane::wizard {

std::optional<LaunchMode> LaunchRequestOf(std::string_view commandLine) {
  if (commandLine == "mce") return LaunchMode::kMediaCenter;
  if (commandLine == "tesk") return LaunchMode::kNormal;
  return std::nullopt;
}

bool HandRequestToTray(std::optional<LaunchMode> request, platform::Clock& clock) {
  const auto tray = platform::FindWindow(windows::kLearningTrayClass, windows::kLearningTrayTitle);
  if (!tray) return false;
  if (request) {
    // The launch mode travels as the wParam: 1 for Media Center and 0 for a normal launch. A
    // failed post is only logged, and the tray still counts as found.
    const platform::Status posted = platform::PostMessage(*tray, WM_START_WIZARD, StartWizardWParam(*request));
    if (!posted.ok()) platform::DebugOutput("[CDEZavorizaZizaduApp] WM_START_WIZARD: " + posted.error().message);
  }
  // Gives the tray a moment to bring its wizard up before this one goes on.
  clock.SleepFor(std::chrono::milliseconds(100));
  // The tray window is never shown, so there is nothing to restore or raise.
  return true;
}

KeywiseClaim ClaimKeywiseInstance(std::optional<LaunchMode> request, platform::Clock& clock) {
  auto claimed = platform::SingleInstance::Claim(platform::KeywiseInstanceRules(), clock);
  if (!claimed.ok()) {
    platform::DebugOutput("[CDEZavorizaZizaduApp] Global\\QuorvaneMutex: " + claimed.error().message);
    // Even a failed claim lets a found tray window take the request; with no tray window the
    // program runs and holds no mutex.
    if (HandRequestToTray(request, clock)) return KeywiseClaim{false, std::nullopt};
    return KeywiseClaim{true, std::nullopt};
  }
  // The first holder always runs. A later instance whose tray lookup finds nothing also runs, and
  // it keeps its claim.
  if (!claimed->IsFirst() && HandRequestToTray(request, clock)) {
    // The claim is closed before reporting that this instance ends.
    claimed->Close();
    return KeywiseClaim{false, std::nullopt};
  }
  return KeywiseClaim{true, std::move(*claimed)};
}

}  // namespace quorvane::wizard
