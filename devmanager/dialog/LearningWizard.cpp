#include "devmanager/dialog/LearningWizard.h"

#include "common/settings/DeviceRegistry.h"
#include "interface/windows/ProgramWindows.h"
#include "platform/paths/PathJoin.h"
#include "platform/winmsg/RemoteWindow.h"

namespace quorvane::devmanager {

namespace {

// The tray starts the wizard on this message, whoever sends it.
constexpr std::uint32_t kStartWizard = windows::WM_START_WIZARD;

}  // namespace

bool SessionLearningWizardTray::Exists() {
  return platform::FindWindow(windows::kLearningTrayClass, windows::kLearningTrayTitle).has_value();
}

platform::Status SessionLearningWizardTray::RunWizard() {
  const auto tray = platform::FindWindow(windows::kLearningTrayClass, windows::kLearningTrayTitle);
  if (!tray) return platform::MakeError("the wizard's tray window has gone");
  // No time limit: the answer comes when the user closes the wizard.
  const auto handled = platform::SendMessage(*tray, kStartWizard, 0, 0);
  if (!handled) return handled.error();
  return platform::Status::Ok();
}

platform::Result<std::string> LearningWizardProgram(const SettingsStore& store) {
  if (!store.KeyExists(Hive::LocalMachine, kQuorvaneKeyPath)) {
    return platform::MakeError("Can not find Quorvane registry key.");
  }
  // An empty value counts as missing, as everywhere in the settings.
  const auto folder = store.ReadString(Hive::LocalMachine, kQuorvaneKeyPath, "AppPath");
  if (!folder || folder->empty()) return platform::MakeError("Get Quorvane path failed.");
  const auto file = store.ReadString(Hive::LocalMachine, kQuorvaneKeyPath, "LearningFile");
  if (!file || file->empty()) return platform::MakeError("Get learing file failed.");
  return platform::FolderPlusFile(*folder, *file, platform::FolderSeparator::Check);
}

}  // namespace quorvane::devmanager
