/*
 * Builds the remote's frames as alternating pulse and space durations and reads keys and toggle
 * bits back from received frames. Press flips the remembered toggle and jitters each duration of
 * BasePattern's frame with the seeded generator, so one seed gives a repeatable run of presses.
 * Identify compares a code with every key's unjittered pattern through platform::SameKey, and
 * ToggleOf reads the toggle bit's space directly.
 */
#include "sim/RemoteControl.h"

#include <algorithm>
#include <cmath>

namespace quorvane::sim {
namespace {

constexpr std::uint32_t kCarrierHz = 38000;
constexpr std::uint32_t kLeaderPulse = 9000;
constexpr std::uint32_t kLeaderSpace = 4500;
constexpr std::uint32_t kBitPulse = 560;
constexpr std::uint32_t kZeroSpace = 560;
constexpr std::uint32_t kOneSpace = 1690;
constexpr std::uint8_t kAddress = 0x5A;
constexpr int kJitterPerMille = 80;
// The toggle bit follows the leader (2 durations) and the address byte (16).
constexpr std::uint16_t kToggleFirst = 18;

std::uint8_t CommandOf(RemoteKey key) {
  // Digit keys share one command range offset by the digit; every key without a command of its own
  // gets 0xFF.
  if (auto digit = DigitOf(key)) return static_cast<std::uint8_t>(0x10 + *digit);
  switch (key) {
    case RemoteKey::kOk: return 0x20;
    case RemoteKey::kPower: return 0x0C;
    case RemoteKey::kPlus100: return 0x2A;
    case RemoteKey::kDot: return 0x2B;
    case RemoteKey::kMenu: return 0x30;
    case RemoteKey::kExit: return 0x31;
    case RemoteKey::kGuide: return 0x32;
    case RemoteKey::kInfo: return 0x33;
    case RemoteKey::kMute: return 0x34;
    default: return 0xFF;
  }
}

void AddBit(std::vector<std::uint32_t>& durations, bool one) {
  durations.push_back(kBitPulse);
  durations.push_back(one ? kOneSpace : kZeroSpace);
}

void AddByte(std::vector<std::uint32_t>& durations, std::uint8_t byte) {
  // Bits go least significant first, each as a pulse followed by a short or long space.
  for (int bit = 0; bit < 8; ++bit) AddBit(durations, (byte >> bit) & 1);
}

}  // namespace

RemoteControl::RemoteControl(std::uint32_t seed) : random_(seed) {}

platform::IrCode RemoteControl::BasePattern(RemoteKey key, bool toggle) {
  platform::IrCode code;
  code.carrier_hz = kCarrierHz;
  // A frame has 53 durations: the leader 2, the address 16, the toggle 2, the command and its
  // inverse 16 each, and the stop pulse 1.
  code.durations = {kLeaderPulse, kLeaderSpace};
  AddByte(code.durations, kAddress);
  code.toggle_first = kToggleFirst;
  code.toggle_count = 2;
  code.toggle_value = toggle;
  AddBit(code.durations, toggle);
  const std::uint8_t command = CommandOf(key);
  AddByte(code.durations, command);
  AddByte(code.durations, static_cast<std::uint8_t>(~command));
  code.durations.push_back(kBitPulse);
  return code;
}

platform::IrCode RemoteControl::Press(RemoteKey key) {
  // Flipped before the frame is built, so the first press sends toggle 1.
  toggle_ = !toggle_;
  platform::IrCode code = BasePattern(key, toggle_);
  std::uniform_int_distribution<int> jitter(-kJitterPerMille, kJitterPerMille);
  for (std::uint32_t& d : code.durations) {
    // E.g. the 9000 leader with a draw of +80 becomes 9720, and with -80 it becomes 8280; the
    // result is kept at 1 or more.
    const long jittered = std::lround(d * (1000.0 + jitter(random_)) / 1000.0);
    d = static_cast<std::uint32_t>(std::max(1L, jittered));
  }
  return code;
}

std::optional<RemoteKey> RemoteControl::Identify(const platform::IrCode& code) {
  for (RemoteKey key : AllRemoteKeys()) {
    if (platform::SameKey(code, BasePattern(key))) return key;
  }
  return std::nullopt;
}

std::optional<bool> RemoteControl::ToggleOf(const platform::IrCode& code) {
  // The toggle's space is duration 19. A space above 1125, the midpoint of the two spaces, reads
  // as 1, and the +/-8 % jitter never crosses it: 1690 falls at most to 1555, and 560 rises at
  // most to 605.
  const std::size_t space = std::size_t{kToggleFirst} + 1;
  if (code.durations.size() <= space) return std::nullopt;
  return code.durations[space] * 2 > kZeroSpace + kOneSpace;
}

}  // namespace quorvane::sim
