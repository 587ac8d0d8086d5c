/*
 * Describes the simulator's remote window apart from any widget toolkit: the button grid with
 * labels, accessible names and keyboard shortcuts, the three aim choices, and the texts around a
 * press. A press runs through PressRequest, then the daemon, then ParsePressReply, then
 * PressFeedback.
 */
#include "sim/ui/RemoteKeypad.h"

#include <array>

#include "platform/capture/SimulatorProtocol.h"

namespace quorvane::sim::ui {
namespace {

namespace wire = platform::simwire;

// Digit-style buttons, each with a single keyboard shortcut.
RemoteButton Number(RemoteKey key, std::string_view label, std::string_view accessible, int row, int column,
                    std::string_view shortcut) {
  return {key, label, accessible, KeyStyle::kNumber, row, column, {shortcut}};
}

// Laid out as the box's own remote: power and mute on top, the number
// block with dot and +100 beside the 0, then OK framed by the function keys.
const std::vector<RemoteButton>& Layout() {
  // Built once on first use. RemoteLayout's span and FindButton's pointers refer into it for the
  // rest of the program. Rows run 0 to 7 and columns 0 to 2; no two buttons share a cell, and
  // column 1 is empty in rows 0, 5 and 7.
  static const std::vector<RemoteButton> layout = {
      {RemoteKey::kMute, "MUTE", "Mute", KeyStyle::kFunction, 0, 0, {"U"}},
      {RemoteKey::kPower, "POWER", "Power", KeyStyle::kPower, 0, 2, {"P"}},
      Number(RemoteKey::k1, "1", "Key 1", 1, 0, "1"),
      Number(RemoteKey::k2, "2", "Key 2", 1, 1, "2"),
      Number(RemoteKey::k3, "3", "Key 3", 1, 2, "3"),
      Number(RemoteKey::k4, "4", "Key 4", 2, 0, "4"),
      Number(RemoteKey::k5, "5", "Key 5", 2, 1, "5"),
      Number(RemoteKey::k6, "6", "Key 6", 2, 2, "6"),
      Number(RemoteKey::k7, "7", "Key 7", 3, 0, "7"),
      Number(RemoteKey::k8, "8", "Key 8", 3, 1, "8"),
      Number(RemoteKey::k9, "9", "Key 9", 3, 2, "9"),
      {RemoteKey::kDot, ".", "Dot", KeyStyle::kNumber, 4, 0, {".", ","}},
      Number(RemoteKey::k0, "0", "Key 0", 4, 1, "0"),
      {RemoteKey::kPlus100, "+100", "Plus 100", KeyStyle::kNumber, 4, 2, {"+"}},
      {RemoteKey::kMenu, "MENU", "Menu", KeyStyle::kFunction, 5, 0, {"M"}},
      {RemoteKey::kGuide, "GUIDE", "Guide", KeyStyle::kFunction, 5, 2, {"G"}},
      {RemoteKey::kOk, "OK", "OK", KeyStyle::kOk, 6, 1, {"Return", "Enter"}},
      {RemoteKey::kExit, "EXIT", "Exit", KeyStyle::kFunction, 7, 0, {"Esc"}},
      {RemoteKey::kInfo, "INFO", "Info", KeyStyle::kFunction, 7, 2, {"I"}},
  };
  return layout;
}

constexpr std::array kAims = {
    AimChoice{Aim::kBoth, "At the box and the capture device's sensor"},
    AimChoice{Aim::kSensor, "At the sensor only"},
    AimChoice{Aim::kBox, "At the box only"},
};

}  // namespace

std::span<const RemoteButton> RemoteLayout() { return Layout(); }

const RemoteButton* FindButton(RemoteKey key) {
  for (const RemoteButton& button : Layout()) {
    // A linear search; the first button with the key wins, and nullptr means the key has no
    // button.
    if (button.key == key) return &button;
  }
  return nullptr;
}

std::span<const AimChoice> AimChoices() { return kAims; }

std::string_view AimWord(Aim aim) {
  switch (aim) {
    case Aim::kSensor: return "sensor";
    case Aim::kBox: return "box";
    case Aim::kBoth: return "both";
  }
  // Reached only for a value outside the enumerators.
  return "both";
}

std::string PressRequest(RemoteKey key, Aim aim) {
  // The key name is escaped as the command line escapes it; the aim word is one of three fixed
  // words.
  return "PRESS " + wire::EscapeWord(KeyName(key)) + " " + std::string(AimWord(aim));
}

platform::Result<PressOutcome> ParsePressReply(const std::vector<std::string>& words) {
  auto key = wire::FindField(words, "key");
  // A reply with no key field, or an empty one, is an error. A missing "caught" field counts as
  // not caught.
  if (!key || key->empty()) return platform::MakeError("the simulator's answer names no key");
  return PressOutcome{*key, wire::FindField(words, "caught").value_or("0") == "1"};
}

std::string PressFeedback(RemoteKey key, const platform::Result<PressOutcome>& outcome) {
  const RemoteButton* button = FindButton(key);
  // Falls back to the key's name when it has no button; a failed outcome shows only the error
  // message.
  const std::string label(button != nullptr ? button->label : KeyName(key));
  if (!outcome.ok()) return "Not sent: " + outcome.error().message;
  return "Sent " + label + (outcome->caught ? " - the sensor took its code" : "");
}

}  // namespace quorvane::sim::ui
