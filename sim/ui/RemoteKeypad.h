#pragma once
// The remote-control window's keys: where each sits on the remote, what it
// is called for screen readers, which keyboard keys press it, and the
// request a press sends to the simulator (the one "q311-sim press" sends).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "sim/RemoteKey.h"
#include "sim/SimulatedHardware.h"

namespace quorvane::sim::ui {

// How a key looks: the round power key, the number keys, the large OK key
// and the smaller function keys around it.
enum class KeyStyle { kPower, kNumber, kOk, kFunction };

struct RemoteButton {
  RemoteKey key;
  std::string_view label;       // printed on the key
  std::string_view accessible;  // its accessible name
  KeyStyle style;
  int row;  // place in the remote's grid of three columns
  int column;
  // Keyboard shortcuts in QKeySequence's portable text ("5", "Num+5").
  std::vector<std::string_view> shortcuts;
};

// Every key of the simulated remote, each once, top to bottom.
std::span<const RemoteButton> RemoteLayout();
const RemoteButton* FindButton(RemoteKey key);

// Where the remote points: the choices the window offers, the first being
// "q311-sim press"'s default.
struct AimChoice {
  Aim aim;
  std::string_view label;
};
std::span<const AimChoice> AimChoices();
// "both", "sensor", "box": the protocol's word.
std::string_view AimWord(Aim aim);

// The PRESS request line for the key.
std::string PressRequest(RemoteKey key, Aim aim);

// What the daemon answered to a press.
struct PressOutcome {
  std::string key;      // the key it pressed
  bool caught = false;  // the learning sensor took the code
};
platform::Result<PressOutcome> ParsePressReply(const std::vector<std::string>& words);

// The remote's one-line display after a press: what was sent, or why not.
std::string PressFeedback(RemoteKey key, const platform::Result<PressOutcome>& outcome);

}  // namespace quorvane::sim::ui
