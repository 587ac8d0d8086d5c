/*
 * Last page of the wizard. OnSetActive fixes Media Center mode from the sheet, and Back and Next
 * only step back or stay on the page. OnWizardFinish turns the sheet into a DeviceEntry and writes
 * it through DeviceRegistry. It then either posts to the tray to open the scheduler or restores
 * the Media Center window. The mode flag is never cleared once set, so Finish still treats the run
 * as Media Center even if the sheet changed later.
 */
#include "wizard/finish/ReadyToUsePage.h"

#include "platform/debug/DebugOutput.h"
#include "wizard/sheet/MediaCenterWindow.h"
#include "wizard/tray/TrayMessages.h"

namespace quorvane::wizard {

unsigned ReadyToUsePage::OnSetActive(WizardSheetData& sheet) {
  if (sheet.launchMode == LaunchMode::kMediaCenter) {
    // Media Center has its own scheduling: no scheduler start from here.
    scheduleNow_ = false;
    mediaCenter_ = true;
  }
  // Next is not offered; from here the page leads only back or to Finish.
  return kButtonBack | kButtonFinish;
}

PageMove ReadyToUsePage::OnWizardNext(WizardSheetData& /*sheet*/) {
  // The page stays where it is, because Finish, not Next, ends the wizard.
  return PageMove{false, std::nullopt, std::nullopt};
}

PageMove ReadyToUsePage::OnWizardBack(WizardSheetData& /*sheet*/) {
  return PageMove{true, std::nullopt, StepDirection::kBack};
}

DeviceEntry ReadyToUsePage::EntryOf(const WizardSheetData& sheet) {
  DeviceEntry entry;
  entry.brandName = sheet.brandName;
  entry.modelName = sheet.deviceName;
  // Each numeric answer on the sheet is stored as an unsigned 32-bit entry field.
  entry.useDatabase = static_cast<std::uint32_t>(sheet.useDatabase);
  entry.modelFile = sheet.modelFile;
  entry.displayMode = static_cast<std::uint32_t>(sheet.displayMode);
  entry.digital = static_cast<std::uint32_t>(sheet.digital);
  entry.hundredKey = static_cast<std::uint32_t>(sheet.hundredKey);
  entry.inputType = static_cast<std::uint32_t>(sheet.inputType);
  entry.intervalSpeed = static_cast<std::uint32_t>(sheet.intervalSpeed);
  return entry;
}

bool ReadyToUsePage::OnWizardFinish(WizardSheetData& sheet) {
  // Either the flag set on activation or the sheet's present launch mode selects Media Center
  // registration.
  const bool mediaCenter = mediaCenter_ || sheet.launchMode == LaunchMode::kMediaCenter;
  const DeviceRegistry registry(services_.store, services_.localAppDataDir);
  if (!registry.RegisterDevice(EntryOf(sheet), mediaCenter)) {
    // Without its entry the service cannot tune the box: the user is told
    // and may go back and name the box differently.
    platform::DebugOutput("Keywise: the device \"" + sheet.deviceName + "\" could not be registered");
    services_.prompts.ShowOk(services_.texts.Text("LAB", "LAB_REGISTER_DEVICE_FAILED"));
    return false;
  }
  // The scheduler is started only outside Media Center and only while the check box stayed on. A
  // missing tray window is logged, but Finish still succeeds.
  if (scheduleNow_ && !mediaCenter && services_.postToTray) {
    if (!services_.postToTray(WM_OPEN_SCHEDULER, 0, 0)) {
      platform::DebugOutput("Keywise: no tray window to start the scheduler");
    }
  }
  // SC_RESTORE is posted to the Media Center window, and the result of the post is ignored.
  if (mediaCenter && services_.postMediaCenter) (void)services_.postMediaCenter(SC_RESTORE);
  return true;
}

std::string ReadyToUsePage::titleText() const { return services_.texts.Text("LAB", "LAB_CONGRATULATIONS"); }
std::string ReadyToUsePage::doneText() const { return services_.texts.Text("LAB", "LAB_FINISH_LEARN_1"); }
std::string ReadyToUsePage::finishText() const { return services_.texts.Text("LAB", "LAB_FINISH_LEARN_2"); }
std::string ReadyToUsePage::scheduleOptionText() const { return services_.texts.Text("LAB", "LAB_FINISH_LEARN_3"); }

}  // namespace quorvane::wizard
