#pragma once
// How "+" reaches the learning wizard (Keywise): through its tray window
// when that runs, else by starting the wizard program that the machine
// settings name.

#include <string>

#include "common/settings/SettingsStore.h"
#include "platform/base/Result.h"

namespace quorvane::devmanager {

// The wizard's tray window (class "TeskIrLearningAPP", title "TeskIrLearning").
class LearningWizardTray {
 public:
  virtual ~LearningWizardTray() = default;
  virtual bool Exists() = 0;
  // Sends the message that starts the wizard (1125, wParam 0 for a normal
  // launch, lParam 0) and returns once the tray has handled it, which is
  // when the wizard has closed.
  virtual platform::Status RunWizard() = 0;
};

// The tray window of this session, over the session bus.
class SessionLearningWizardTray final : public LearningWizardTray {
 public:
  bool Exists() override;
  platform::Status RunWizard() override;
};

// The wizard program: HKEY_LOCAL_MACHINE "SOFTWARE\Quorvane" `AppPath` and
// `LearningFile` joined by a separator unless `AppPath` ends in one. The
// error's message is the debug line that reports the missing piece.
platform::Result<std::string> LearningWizardProgram(const SettingsStore& store);

// The one argument the wizard program is started with.
inline constexpr char kLearningWizardArgument[] = "tesk";

}  // namespace quorvane::devmanager
