/*
 * Sends one request line at a time to the simulator daemon over a connection opened on demand and
 * turns the reply into words or an error. Ask reopens the connection when it is missing or closed
 * and drops it after a failed exchange, so the next call starts fresh. It turns a refused reply
 * into an error carrying the daemon's message. Press and Status wrap Ask with request building and
 * reply parsing.
 */
#include "sim/ui/SimulatorLink.h"

#include "platform/capture/SimulatorProtocol.h"
#include "sim/StatusWire.h"

namespace quorvane::sim::ui {

namespace wire = platform::simwire;

SimulatorLink::SimulatorLink(std::string socket, std::chrono::milliseconds timeout)
    : socket_(std::move(socket)), timeout_(timeout) {}

platform::Result<std::vector<std::string>> SimulatorLink::Ask(const std::string& request) {
  // A connection the daemon closed (it ended or was restarted) would fail
  // the request; a fresh one reaches whoever listens now.
  if (connection_ && !connection_->StillOpen()) connection_.reset();
  // The connection's own error is replaced by a message naming the socket and how to start a
  // simulator.
  if (!connection_) {
    auto connected = platform::SimulatorConnection::Connect(socket_);
    if (!connected.ok()) {
      return platform::MakeError("no simulator is running on " + socket_ + " (start one with \"q311-sim serve\")");
    }
    connection_.emplace(std::move(*connected));
  }
  auto line = connection_->Exchange(request, timeout_);
  if (!line.ok()) {
    // Dropped after a failed exchange so the next Ask connects again instead of reusing a
    // connection in an unknown state.
    connection_.reset();
    return line.error();
  }
  auto reply = wire::ParseReply(*line);
  if (!reply.ok()) return reply.error();
  // A well-formed refusal keeps the connection open; only its message is returned.
  if (!reply->ok) return platform::MakeError(reply->error);
  return std::move(reply->words);
}

platform::Result<PressOutcome> SimulatorLink::Press(RemoteKey key, Aim aim) {
  auto words = Ask(PressRequest(key, aim));
  if (!words.ok()) return words.error();
  return ParsePressReply(*words);
}

platform::Result<HardwareStatus> SimulatorLink::Status() {
  auto words = Ask("STATUS");
  if (!words.ok()) return words.error();
  return ParseStatusFields(*words);
}

}  // namespace quorvane::sim::ui
