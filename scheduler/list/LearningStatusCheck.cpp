/*
 * Runs the learning wizard check once at the list window's start. CheckIrLearningStatus starts the
 * wizard program from the product's AppPath when the tray window is absent. It then stops early
 * when the per-user CheckDeviceConfig flag is set or a device count exists. Otherwise Try posts
 * the "no device" message, retrying on the event loop until a post succeeds or the tenth attempt.
 * Finish sets the flag and done_.
 */
#include "scheduler/list/LearningStatusCheck.h"

#include <chrono>

#include "common/settings/DeviceRegistry.h"
#include "interface/windows/ProgramWindows.h"
#include "platform/debug/DebugOutput.h"
#include "platform/paths/PathJoin.h"
#include "platform/winmsg/RemoteWindow.h"

namespace quorvane::scheduler {

namespace {

constexpr std::string_view kSchedulerUserKey = "SOFTWARE\\Quorvane\\Velmora Scheduler";
constexpr std::string_view kCheckDeviceConfig = "CheckDeviceConfig";
constexpr char kWizardProgram[] = "Keywise";
constexpr int kTries = 10;
constexpr std::chrono::milliseconds kBetweenTries{200};

}  // namespace

LearningStatusCheck::WizardTray LearningStatusCheck::SessionWizardTray() {
  // Each call looks the window up again, so a tray that opens between retries is found.
  return WizardTray{
      [] { return platform::FindWindow(windows::kLearningTrayClass, windows::kLearningTrayTitle).has_value(); },
      [] {
        auto tray = platform::FindWindow(windows::kLearningTrayClass, windows::kLearningTrayTitle);
        return tray && platform::PostMessage(*tray, windows::WM_START_WIZARD).ok();
      }};
}

LearningStatusCheck::LearningStatusCheck(const SettingsStore& store, platform::ProgramStarter& starter,
                                         platform::EventLoop& loop, WizardTray tray)
    : store_(store), starter_(starter), loop_(loop), tray_(std::move(tray)) {}

void LearningStatusCheck::CheckIrLearningStatus() {
  if (!tray_.exists()) {
    const auto appPath = store_.ReadString(Hive::LocalMachine, kQuorvaneKeyPath, "AppPath");
    // Without AppPath the check ends without reading the flag or the device count, and without
    // setting the flag.
    if (!appPath) {
      platform::DebugOutput("[CSkinSchedulesMgt::CheckIrLearningStatus] LaunchTrayIcon FAILED");
      done_ = true;
      return;
    }
    const std::string wizard = platform::JoinPath(*appPath, kWizardProgram);
    // A failed start is only logged. The check goes on, and the retries below give a tray started
    // by other means time to appear.
    if (const platform::Status started = starter_.Start(wizard); !started.ok()) {
      platform::DebugOutput("[CSkinSchedulesMgt::CheckIrLearningStatus] " + started.error().message);
    }
  }
  if (store_.ReadDword(Hive::CurrentUser, kSchedulerUserKey, kCheckDeviceConfig).value_or(0) != 0) {
    done_ = true;
    return;
  }
  // Both the device key and a non-zero Count are needed. A key with Count 0 or without Count still
  // counts as unconfigured.
  const bool deviceConfigured =
      store_.KeyExists(Hive::CurrentUser, kDeviceKeyPath) &&
      store_.ReadDword(Hive::CurrentUser, kDeviceKeyPath, "Count").value_or(0) != 0;
  if (deviceConfigured) {
    done_ = true;
    return;
  }
  Try(1);
}

void LearningStatusCheck::Try(int attempt) {
  // The post is tried on every attempt, including the tenth. After attempt 10 the check finishes
  // whether or not it succeeded, giving at most ten posts, 200 ms apart.
  if (tray_.postNoDevice() || attempt == kTries) {
    Finish();
    return;
  }
  // The weak pointer guards the captured this: once the object and its alive_ are destroyed, a
  // queued retry finds nothing to lock and does nothing.
  loop_.PostAfter(kBetweenTries, [this, alive = std::weak_ptr<bool>(alive_), attempt] {
    if (alive.lock()) Try(attempt + 1);
  });
}

void LearningStatusCheck::Finish() {
  // Also when the tray never answered: the user is told only once.
  store_.WriteDword(Hive::CurrentUser, kSchedulerUserKey, kCheckDeviceConfig, 1);
  done_ = true;
}

}  // namespace quorvane::scheduler
