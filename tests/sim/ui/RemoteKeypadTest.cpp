// The remote window's keys: every key of the simulated remote once, named
// and reachable from the keyboard, sending the request the daemon takes
// for that key.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "platform/capture/SimulatorProtocol.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/CommandHandler.h"
#include "sim/SimulatedHardware.h"
#include "sim/ui/RemoteKeypad.h"

namespace quorvane::sim::ui {
namespace {

// set::insert returning false marks a duplicate key, accessible name, grid place or shortcut.
// Columns must lie in 0..2.
TEST(RemoteKeypad, HoldsEveryKeyOnceInItsOwnPlaceWithDistinctNamesAndShortcuts) {
  std::set<RemoteKey> keys;
  std::set<std::string> names;
  std::set<std::pair<int, int>> places;
  std::set<std::string> shortcuts;
  for (const RemoteButton& button : RemoteLayout()) {
    SCOPED_TRACE(std::string(KeyName(button.key)));
    EXPECT_TRUE(keys.insert(button.key).second) << "key twice";
    EXPECT_FALSE(button.label.empty());
    EXPECT_TRUE(names.insert(std::string(button.accessible)).second) << "accessible name twice";
    EXPECT_FALSE(button.accessible.empty());
    EXPECT_TRUE(places.insert({button.row, button.column}).second) << "two keys in one place";
    EXPECT_GE(button.column, 0);
    EXPECT_LT(button.column, 3);
    EXPECT_FALSE(button.shortcuts.empty());
    for (std::string_view shortcut : button.shortcuts) {
      EXPECT_TRUE(shortcuts.insert(std::string(shortcut)).second) << shortcut << " presses two keys";
    }
    // FindButton must return a pointer to this very layout entry, not to a copy.
    EXPECT_EQ(FindButton(button.key), &button);
  }
  // Together with the duplicate check, every key of AllRemoteKeys has exactly one button.
  for (RemoteKey key : AllRemoteKeys()) EXPECT_TRUE(keys.count(key)) << KeyName(key) << " has no button";
}

TEST(RemoteKeypad, DigitKeysAreTypedAsTheirDigitsAndNamedForScreenReaders) {
  for (RemoteKey key : AllRemoteKeys()) {
    // DigitOf is empty for keys that are not digits; only digit keys are checked.
    const auto digit = DigitOf(key);
    if (!digit) continue;
    const RemoteButton* button = FindButton(key);
    ASSERT_NE(button, nullptr);
    const std::string text = std::to_string(*digit);
    EXPECT_EQ(button->label, text);
    EXPECT_EQ(button->accessible, "Key " + text);
    EXPECT_EQ(button->shortcuts.front(), text);
    EXPECT_EQ(button->style, KeyStyle::kNumber);
  }
}

// Exactly three aims are offered, and the first is kBoth.
TEST(RemoteKeypad, TheFirstAimIsWherePressPointsByDefault) {
  ASSERT_FALSE(AimChoices().empty());
  EXPECT_EQ(AimChoices().front().aim, Aim::kBoth);
  std::set<Aim> aims;
  for (const AimChoice& choice : AimChoices()) aims.insert(choice.aim);
  EXPECT_EQ(aims, (std::set<Aim>{Aim::kBoth, Aim::kSensor, Aim::kBox}));
}

// Each request goes to a real command handler: the key and the aim it
// names must be the ones the daemon acts on.
TEST(RemoteKeypad, ThePressRequestReachesTheKeyAndTheAimNamed) {
  // caught means the armed sensor took the code; box_received means the box's received log gained
  // the key.
  struct Case {
    RemoteKey key;
    Aim aim;
    const char* line;
    bool caught;        // the armed sensor took the code
    bool box_received;  // the box's log grew
  };
  // The sensor catches only when the aim includes it, and the box logs only when the aim includes
  // the box.
  const Case cases[] = {
      {RemoteKey::k0, Aim::kBoth, "PRESS 0 both", true, true},
      {RemoteKey::kPlus100, Aim::kSensor, "PRESS PLUS100 sensor", true, false},
      {RemoteKey::kDot, Aim::kBox, "PRESS DOT box", false, true},
      {RemoteKey::kOk, Aim::kBoth, "PRESS OK both", true, true},
      {RemoteKey::kPower, Aim::kBox, "PRESS POWER box", false, true},
      {RemoteKey::kMute, Aim::kSensor, "PRESS MUTE sensor", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(PressRequest(c.key, c.aim), c.line);
    // Fresh clock, hardware and handler for each case, so the log and sensor start empty.
    platform::SimulatedClock clock;
    SimulatedHardware hardware(clock, 1);
    CommandHandler handler(hardware);
    // The sensor is armed before the press; otherwise caught would be false for every aim.
    ASSERT_TRUE(hardware.StartLearning().ok());
    // The request text goes through the same handler the daemon uses, and the reply text is parsed
    // as it would arrive on the wire.
    auto reply = platform::simwire::ParseReply(handler.Handle(PressRequest(c.key, c.aim)));
    ASSERT_TRUE(reply.ok());
    ASSERT_TRUE(reply->ok) << reply->error;
    auto outcome = ParsePressReply(reply->words);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message;
    EXPECT_EQ(outcome->key, KeyName(c.key));
    EXPECT_EQ(outcome->caught, c.caught);
    const HardwareStatus status = hardware.Status();
    EXPECT_EQ(!status.received.empty(), c.box_received);
    if (c.box_received) {
      EXPECT_EQ(status.received.back().key, KeyName(c.key));
    }
    // held_key names the key only when the sensor caught it, and is empty otherwise.
    EXPECT_EQ(status.held_key, c.caught ? std::string(KeyName(c.key)) : "");
  }
}

// Word order does not matter, unknown words such as code= are ignored and a missing caught reads
// as false. A missing or empty key is refused.
TEST(RemoteKeypad, ReadsThePressReplyAndRefusesOneWithoutAKey) {
  struct Case {
    std::vector<std::string> words;
    bool ok;
    const char* key;
    bool caught;
  };
  const Case cases[] = {
      {{"key=5", "caught=1", "code=00"}, true, "5", true},
      {{"key=OK", "caught=0"}, true, "OK", false},
      {{"caught=1", "key=PLUS100"}, true, "PLUS100", true},
      {{"key=7"}, true, "7", false},
      {{"caught=1"}, false, "", false},
      {{"key="}, false, "", false},
      {{}, false, "", false},
  };
  for (const Case& c : cases) {
    auto outcome = ParsePressReply(c.words);
    ASSERT_EQ(outcome.ok(), c.ok) << (c.words.empty() ? "" : c.words.front());
    if (!c.ok) continue;
    EXPECT_EQ(outcome->key, c.key);
    EXPECT_EQ(outcome->caught, c.caught);
  }
}

// The text uses the button label, so PLUS100 shows as +100. A failed press shows "Not sent:"
// followed by the error message.
TEST(RemoteKeypad, TheDisplaySaysWhatWasSentOrWhyNot) {
  struct Case {
    RemoteKey key;
    platform::Result<PressOutcome> outcome;
    const char* text;
  };
  const Case cases[] = {
      {RemoteKey::k5, PressOutcome{"5", false}, "Sent 5"},
      {RemoteKey::k5, PressOutcome{"5", true}, "Sent 5 - the sensor took its code"},
      {RemoteKey::kPlus100, PressOutcome{"PLUS100", false}, "Sent +100"},
      {RemoteKey::kPower, PressOutcome{"POWER", true}, "Sent POWER - the sensor took its code"},
      {RemoteKey::kOk, platform::MakeError("no simulator is running on /s"), "Not sent: no simulator is running on /s"},
  };
  // The key's label is used, not outcome.key; the error case carries no PressOutcome.
  for (const Case& c : cases) EXPECT_EQ(PressFeedback(c.key, c.outcome), c.text);
}

}  // namespace
}  // namespace quorvane::sim::ui
