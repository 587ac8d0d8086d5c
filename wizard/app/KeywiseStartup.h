#pragma once
// The start of Keywise (InitInstance): the launch request on the command
// line, the one-instance check on "Global\QuorvaneMutex", and handing a
// launch request to the tray window of the running instance.

#include <optional>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/clock/Clock.h"
#include "platform/mutex/SingleInstance.h"
#include "wizard/sheet/WizardSheetData.h"

namespace quorvane::wizard {

// The whole command line, compared exactly: "mce" asks for a Media Center
// launch, "tesk" for a normal one, anything else for none.
std::optional<LaunchMode> LaunchRequestOf(std::string_view commandLine);

// The wParam of WM_START_WIZARD for a launch mode.
constexpr std::uint64_t StartWizardWParam(LaunchMode mode) { return mode == LaunchMode::kMediaCenter ? 1 : 0; }

// Finds the tray window (class "TeskIrLearningAPP", title "TeskIrLearning");
// with a request, posts it WM_START_WIZARD; then waits 100 ms on `clock`.
// False when there is no tray window.
bool HandRequestToTray(std::optional<LaunchMode> request, platform::Clock& clock);

// The outcome of the one-instance check.
struct KeywiseClaim {
  // False: another instance runs and has been handed the request; this one
  // ends.
  bool runs = true;
  // The mutex to keep open for the whole run; nothing when it could not be
  // made (the program then runs without it).
  std::optional<platform::SingleInstance> instance;
};

// When the mutex exists already, or cannot be made, the running instance's
// tray window is looked for; only when it answers does this one end.
KeywiseClaim ClaimKeywiseInstance(std::optional<LaunchMode> request, platform::Clock& clock);

}  // namespace quorvane::wizard
