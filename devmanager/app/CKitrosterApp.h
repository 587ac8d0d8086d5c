#pragma once
// Kitroster's application object (CKitrosterApp): the settings and texts
// the device manager reads, and its ways to the learning wizard and to the
// schedule service. It runs the dialog once and ends; the program has no
// message loop of its own.

#include <chrono>
#include <functional>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "devmanager/dialog/CKitrosterDlg.h"
#include "devmanager/dialog/LearningWizard.h"
#include "platform/process/ChildProcess.h"

namespace quorvane::devmanager {

class CKitrosterApp {
 public:
  // How long one call to the schedule service may keep the dialog waiting.
  static constexpr std::chrono::seconds kServiceCallTimeout{10};

  CKitrosterApp() = default;  // locations from the environment
  explicit CKitrosterApp(platform::RegistryLocations locations) : store_(std::move(locations)) {}
  CKitrosterApp(const CKitrosterApp&) = delete;
  CKitrosterApp& operator=(const CKitrosterApp&) = delete;

  const SettingsStore& store() const { return store_; }
  const LanguageTable& texts() const { return texts_; }
  LearningWizardTray& tray() { return tray_; }
  platform::ProgramStarter& starter() { return starter_; }

  // Removal of a removed device's schedules through the service, on a
  // connection of its own for each removal.
  static ScheduleRemoval ServiceScheduleRemoval();

  // What the dialog works with; `tray` stands in for the session's tray
  // window (a view that keeps painting while the wizard runs, say).
  CKitrosterDlg::Services DialogServices(KitrosterPrompts& prompts, LearningWizardTray& tray);

  // Runs the dialog modally once; returns the program's exit code.
  int Run(const std::function<void()>& runDialog);

 private:
  SettingsStore store_;
  LanguageTable texts_{store_};
  SessionLearningWizardTray tray_;
  platform::DetachedStarter starter_;
};

}  // namespace quorvane::devmanager
