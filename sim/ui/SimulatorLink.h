#pragma once
// The windows' line to a running q311-sim daemon. It connects when first
// asked and again after the daemon went away or was restarted, so a window
// opened before the simulator (or left open across a restart) picks it up.
// Each request waits at most the given time: the windows ask from their
// GUI thread and must not hang on a stuck daemon.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/capture/SimulatorSocket.h"
#include "sim/RemoteKey.h"
#include "sim/SimulatedHardware.h"
#include "sim/ui/RemoteKeypad.h"

namespace quorvane::sim::ui {

class SimulatorLink {
 public:
  explicit SimulatorLink(std::string socket, std::chrono::milliseconds timeout = std::chrono::seconds(1));

  const std::string& Socket() const { return socket_; }

  // One request; the words of an OK reply, else the daemon's refusal or
  // why it could not be reached.
  platform::Result<std::vector<std::string>> Ask(const std::string& request);

  platform::Result<PressOutcome> Press(RemoteKey key, Aim aim);
  platform::Result<HardwareStatus> Status();

 private:
  std::string socket_;
  std::chrono::milliseconds timeout_;
  std::optional<platform::SimulatorConnection> connection_;
};

}  // namespace quorvane::sim::ui
