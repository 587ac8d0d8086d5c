/*
 * Builds the dialog's services from the app's own store, texts and starter, and runs the dialog
 * callback once, always returning exit code 0.
 */
#include "devmanager/app/CKitrosterApp.h"

namespace quorvane::devmanager {

ScheduleRemoval CKitrosterApp::ServiceScheduleRemoval() {
  // Each call builds fresh client options carrying the ten-second call timeout.
  return [](std::string_view device) {
    automation::ClientOptions options;
    options.callTimeout = kServiceCallTimeout;
    return automation::RemoveDeviceSchedules(device, options);
  };
}

CKitrosterDlg::Services CKitrosterApp::DialogServices(KitrosterPrompts& prompts, LearningWizardTray& tray) {
  return CKitrosterDlg::Services{store_, texts_, prompts, tray, starter_, ServiceScheduleRemoval()};
}

int CKitrosterApp::Run(const std::function<void()>& runDialog) {
  if (runDialog) runDialog();
  return 0;
}

}  // namespace quorvane::devmanager
