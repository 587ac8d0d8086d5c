#pragma once
// Recognising the common remote-control protocols in a captured key press
// (NEC with its repeat frame, RC-5, RC-6 mode 0, Sony SIRC), and what the
// kernel-IR backend needs from that: telling a repeat frame from a key,
// comparing RC-5/RC-6 presses without their toggle bit, and flipping the
// toggle bit so that a box takes a second press of the same key as a new
// press rather than as the first one held down.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/capture/IrCode.h"

namespace quorvane::platform {

enum class IrProtocol { kNec, kNecRepeat, kRc5, kRc6, kSony };

std::string_view IrProtocolName(IrProtocol protocol);

struct IrFrame {
  IrProtocol protocol = IrProtocol::kNec;
  std::uint32_t address = 0;
  std::uint32_t command = 0;
  int bits = 0;          // data bits in the frame (Sony: 12, 15 or 20)
  bool toggle = false;   // RC-5 / RC-6 only
  bool HasToggle() const { return protocol == IrProtocol::kRc5 || protocol == IrProtocol::kRc6; }
};

// The protocol frame the durations hold, when they hold exactly one
// recognised frame (trailing durations after it are allowed: a held key's
// repeats). Durations are pulse first, alternating.
std::optional<IrFrame> RecogniseFrame(std::span<const std::uint32_t> durations);

// A NEC repeat frame (9 ms pulse, 2.25 ms space, 560 µs pulse): it says
// "still held", it is no key.
bool IsNecRepeatFrame(std::span<const std::uint32_t> durations);

// Same key: the duration rule of IrCode, or, for two RC-5 or two RC-6
// presses, the same address and command whatever their toggle bits.
bool SameKeyIgnoringToggle(const IrCode& a, const IrCode& b);
bool SameKeyIgnoringToggle(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// Whether FlipToggle can flip this code: an RC-5/RC-6 press, or a code
// whose toggle durations are marked (a pulse-distance toggle bit).
bool HasFlippableToggle(const IrCode& code);

// The same key with the other toggle value: RC-5/RC-6 are re-encoded at
// their nominal timing; a marked pulse-distance toggle bit gets the other
// space length found in the code. Fails for a code without a toggle.
Result<IrCode> FlipToggle(const IrCode& code);

// Protocol encoders at nominal timing (the frame only, no trailing gap).
IrCode EncodeRc5(std::uint32_t address, std::uint32_t command, bool toggle);
IrCode EncodeRc6(std::uint32_t address, std::uint32_t command, bool toggle);

}  // namespace quorvane::platform
