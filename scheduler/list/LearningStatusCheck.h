#pragma once
// At the list window's start: makes sure the learning wizard's tray runs,
// and when no set-top box has been taught yet, asks it once per user
// (CheckDeviceConfig) to offer the wizard. The tray may need a moment to
// open its window, so it is looked for up to ten times, 200 ms apart, on
// the program's loop: the window stays responsive meanwhile.

#include <functional>
#include <memory>

#include "common/settings/SettingsStore.h"
#include "platform/loop/EventLoop.h"
#include "platform/process/ChildProcess.h"

namespace quorvane::scheduler {

class LearningStatusCheck {
 public:
  struct WizardTray {
    std::function<bool()> exists;
    // Posts the "no device" message; false when the window is not there.
    std::function<bool()> postNoDevice;
  };
  // The tray window of the bus's session.
  static WizardTray SessionWizardTray();

  LearningStatusCheck(const SettingsStore& store, platform::ProgramStarter& starter, platform::EventLoop& loop,
                      WizardTray tray = SessionWizardTray());
  LearningStatusCheck(const LearningStatusCheck&) = delete;
  LearningStatusCheck& operator=(const LearningStatusCheck&) = delete;

  void CheckIrLearningStatus();
  // The looking has ended (found, ten tries, or nothing to look for).
  bool done() const { return done_; }

 private:
  void Try(int attempt);
  void Finish();

  const SettingsStore& store_;
  platform::ProgramStarter& starter_;
  platform::EventLoop& loop_;
  WizardTray tray_;
  bool done_ = false;
  // Retries queued on the loop do nothing once this object is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvane::scheduler
