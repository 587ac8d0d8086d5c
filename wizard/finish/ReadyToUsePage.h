#pragma once
// The last wizard page (CReadyToUsePage, dialog 138). Finish registers the
// learned set-top box as the user's current device from what the wizard
// collected, mirrors it for the Media Center plug-in in Media Center mode,
// and can have the tray start the scheduler for a first schedule.

#include <cstdint>
#include <functional>
#include <string>

#include "common/lang/LanguageTable.h"
#include "common/settings/DeviceRegistry.h"
#include "common/settings/SettingsStore.h"
#include "wizard/sheet/WizardPage.h"

namespace quorvane::wizard {

class ReadyToUsePage final : public WizardPage {
 public:
  struct Services {
    const SettingsStore& store;
    const LanguageTable& texts;
    WizardPrompts& prompts;
    // The user's local application data folder (the plug-in folder's parent).
    std::string localAppDataDir = DeviceRegistry::DefaultLocalAppDataDir();
    // Posts a message to the tray window; false when it is not there.
    std::function<bool(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)> postToTray;
    // Posts WM_SYSCOMMAND with a command to the Media Center window.
    std::function<bool(std::uint64_t command)> postMediaCenter;
  };

  explicit ReadyToUsePage(Services services) : services_(std::move(services)) {}

  PageIndex index() const override { return PageIndex::kReadyToUse; }
  unsigned OnSetActive(WizardSheetData& sheet) override;
  PageMove OnWizardNext(WizardSheetData& sheet) override;
  PageMove OnWizardBack(WizardSheetData& sheet) override;
  // Registers the device; false (the wizard stays open, after a box that
  // says so) when the user's device entry could not be written.
  bool OnWizardFinish(WizardSheetData& sheet) override;

  // Check box 1028: start the scheduler after Finish.
  void SetScheduleNow(bool checked) { scheduleNow_ = checked; }
  bool scheduleNow() const { return scheduleNow_; }
  bool scheduleOptionShown() const { return !mediaCenter_; }
  bool mediaCenterMode() const { return mediaCenter_; }

  // The entry Finish writes for the sheet's answers.
  static DeviceEntry EntryOf(const WizardSheetData& sheet);

  std::string titleText() const;           // 1031
  std::string doneText() const;            // 1061
  std::string finishText() const;          // 1062
  std::string scheduleOptionText() const;  // 1130

 private:
  Services services_;
  bool scheduleNow_ = true;
  bool mediaCenter_ = false;
};

}  // namespace quorvane::wizard
