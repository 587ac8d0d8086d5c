/*
 * Recognises and rebuilds infrared remote frames given as alternating pulse and space durations in
 * microseconds, starting with a pulse. RecogniseFrame cuts off the first frame at a long space and
 * tries NEC repeat, NEC, Sony, RC-6 and RC-5 in that order. The Manchester decoders quantise
 * durations into unit-wide level slots and read bits from pairs of slots; the pulse-distance
 * decoders compare each duration with nominal lengths. FlipToggle gives the other toggle state by
 * re-encoding RC-5 or RC-6, or by swapping one space length in other codes.
 */
#include "platform/capture/IrProtocol.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane::platform {
namespace {

// A space longer than this ends a frame: the gaps between a frame and its
// repeats (NEC about 40 ms, RC-5 about 89 ms) are all longer.
constexpr std::uint32_t kFrameGap = 10000;

// RC-5 and RC-6 half-bit widths; the encoders use these exact values, and the decoders accept
// durations near whole multiples of them.
constexpr std::uint32_t kRc5Unit = 889;
constexpr std::uint32_t kRc6Unit = 444;
constexpr std::uint32_t kRc5Carrier = 36000;

bool Near(std::uint32_t measured, std::uint32_t nominal) {
  const std::uint32_t diff = measured > nominal ? measured - nominal : nominal - measured;
  // Accepts 30% either side, or 100 at any size: against 560, 700 passes (140 × 10 = 1400 ≤ 1680)
  // and 760 fails.
  return diff * 10 <= nominal * 3 || diff <= 100;
}

// The durations up to (not including) the first long space.
std::span<const std::uint32_t> FirstFrame(std::span<const std::uint32_t> d) {
  // Odd indices are spaces; the frame ends before the first one over kFrameGap, and that space is
  // dropped too.
  for (std::size_t i = 1; i < d.size(); i += 2) {
    if (d[i] > kFrameGap) return d.first(i);
  }
  return d;
}

// The durations as a run of levels (true = pulse) in whole units; nothing
// when a duration is not close to 1..max_units units.
std::optional<std::vector<bool>> ToSlots(std::span<const std::uint32_t> d, std::uint32_t unit, int max_units) {
  std::vector<bool> slots;
  for (std::size_t i = 0; i < d.size(); ++i) {
    // Each duration becomes n slots of its level, with pulses at even indices: at 889 per unit,
    // 1800 rounds to 2 (off by 22), while 1300 rounds to 1 but is off by 411, more than 0.4 units,
    // so it fails.
    const long n = std::lround(static_cast<double>(d[i]) / unit);
    if (n < 1 || n > max_units) return std::nullopt;
    const double off = std::abs(static_cast<double>(d[i]) - static_cast<double>(n * unit));
    if (off > 0.4 * unit) return std::nullopt;
    slots.insert(slots.end(), static_cast<std::size_t>(n), i % 2 == 0);
  }
  return slots;
}

// Levels back to durations: leading and trailing space dropped.
std::vector<std::uint32_t> FromSlots(const std::vector<bool>& slots, std::uint32_t unit) {
  std::vector<std::uint32_t> out;
  std::size_t i = 0;
  while (i < slots.size() && !slots[i]) ++i;
  std::size_t end = slots.size();
  while (end > i && !slots[end - 1]) --end;
  while (i < end) {
    std::size_t j = i;
    while (j < end && slots[j] == slots[i]) ++j;
    out.push_back(static_cast<std::uint32_t>(j - i) * unit);
    i = j;
  }
  return out;
}

// Manchester bit from two half-bit levels; `one_rises`: a 1 is space then pulse.
std::optional<bool> HalfBits(bool first, bool second, bool one_rises) {
  if (first == second) return std::nullopt;
  // With one_rises, space then pulse is a 1 (RC-5); otherwise pulse then space is a 1 (RC-6).
  // Equal halves make no Manchester bit.
  return one_rises ? second : first;
}

void PushBit(std::vector<bool>& slots, bool bit, bool one_rises, int width = 1) {
  const bool first = one_rises ? !bit : bit;
  slots.insert(slots.end(), static_cast<std::size_t>(width), first);
  slots.insert(slots.end(), static_cast<std::size_t>(width), !first);
}

std::optional<IrFrame> DecodeRc5(std::span<const std::uint32_t> d) {
  auto expanded = ToSlots(d, kRc5Unit, 2);
  if (!expanded) return std::nullopt;
  // The first start bit is a 1: its space half is not seen.
  std::vector<bool> slots{false};
  slots.insert(slots.end(), expanded->begin(), expanded->end());
  if (slots.size() % 2) slots.push_back(false);
  // 14 bits of two halves each: two start bits, the toggle, five address bits and six command
  // bits.
  if (slots.size() != 28) return std::nullopt;
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 28; i += 2) {
    auto bit = HalfBits(slots[i], slots[i + 1], true);
    if (!bit) return std::nullopt;
    bits = (bits << 1) | (*bit ? 1u : 0u);
  }
  // The first start bit (bit 13 of the 14) must be 1.
  if (!(bits & (1u << 13))) return std::nullopt;
  IrFrame frame;
  frame.protocol = IrProtocol::kRc5;
  frame.bits = 14;
  frame.toggle = (bits >> 11) & 1;
  frame.address = (bits >> 6) & 0x1F;
  // The second start bit is the inverted seventh command bit (RC-5X).
  frame.command = (bits & 0x3F) | (((bits >> 12) & 1) ? 0u : 0x40u);
  return frame;
}

std::optional<IrFrame> DecodeRc6(std::span<const std::uint32_t> d) {
  // The leader is a 6-unit pulse and a 2-unit space, checked with Near before the rest is
  // quantised.
  if (d.size() < 2 || !Near(d[0], 6 * kRc6Unit) || !Near(d[1], 2 * kRc6Unit)) return std::nullopt;
  // Up to 3 units per duration are allowed, since the double-width trailer merges with a
  // neighbouring half bit.
  auto slots = ToSlots(d.subspan(2), kRc6Unit, 3);
  if (!slots) return std::nullopt;
  if (slots->size() % 2) slots->push_back(false);
  // 44 slots: 2 for the start bit, 6 for three mode bits, 4 for the trailer, then 32 for 16 data
  // bits.
  if (slots->size() != 44) return std::nullopt;
  const auto& s = *slots;
  auto bit_at = [&](std::size_t i) { return HalfBits(s[i], s[i + 1], false); };
  if (bit_at(0) != std::optional<bool>(true)) return std::nullopt;  // start bit
  for (std::size_t i = 2; i < 8; i += 2) {
    if (bit_at(i) != std::optional<bool>(false)) return std::nullopt;  // mode 0
  }
  // The trailer bit (the toggle) is twice as wide.
  if (s[8] != s[9] || s[10] != s[11] || s[8] == s[10]) return std::nullopt;
  std::uint32_t bits = 0;
  for (std::size_t i = 12; i < 44; i += 2) {
    auto bit = bit_at(i);
    if (!bit) return std::nullopt;
    bits = (bits << 1) | (*bit ? 1u : 0u);
  }
  IrFrame frame;
  frame.protocol = IrProtocol::kRc6;
  frame.bits = 16;
  frame.toggle = s[8];
  // Data bits come most significant first: the high byte is the address, the low byte the command.
  frame.address = bits >> 8;
  frame.command = bits & 0xFF;
  return frame;
}

std::optional<IrFrame> DecodeNec(std::span<const std::uint32_t> d) {
  // 67 durations: a 9000/4500 leader, 32 pulse-space pairs and a final 560 pulse.
  if (d.size() != 67 || !Near(d[0], 9000) || !Near(d[1], 4500)) return std::nullopt;
  std::uint32_t bits = 0;
  for (int i = 0; i < 32; ++i) {
    const std::uint32_t pulse = d[2 + 2 * i];
    const std::uint32_t space = d[3 + 2 * i];
    if (!Near(pulse, 560)) return std::nullopt;
    if (Near(space, 1690)) {
      // Bits arrive least significant first; a long space (1690) is a 1, a short one (560) a 0.
      bits |= 1u << i;
    } else if (!Near(space, 560)) {
      return std::nullopt;
    }
  }
  if (!Near(d[66], 560)) return std::nullopt;
  IrFrame frame;
  frame.protocol = IrProtocol::kNec;
  frame.bits = 32;
  const std::uint32_t a = bits & 0xFF, na = (bits >> 8) & 0xFF, c = (bits >> 16) & 0xFF, nc = bits >> 24;
  // Address and command keep 8 bits when the next byte is their inverse, else widen to 16: 0x04
  // followed by 0xFB gives address 0x04, while 0x04 then 0x12 gives 0x1204.
  frame.address = (a ^ na) == 0xFF ? a : (bits & 0xFFFF);
  frame.command = (c ^ nc) == 0xFF ? c : (bits >> 16);
  return frame;
}

std::optional<IrFrame> DecodeSony(std::span<const std::uint32_t> d) {
  // n bits take 2n + 1 durations (leader pair, n pulses, n − 1 spaces between them), so 12, 15 or
  // 20 bits mean 25, 31 or 41.
  const std::size_t n = (d.size() - 1) / 2;
  if (d.size() % 2 == 0 || (n != 12 && n != 15 && n != 20)) return std::nullopt;
  if (!Near(d[0], 2400) || !Near(d[1], 600)) return std::nullopt;
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t pulse = d[2 + 2 * i];
    if (i + 1 < n && !Near(d[3 + 2 * i], 600)) return std::nullopt;
    if (Near(pulse, 1200)) {
      bits |= 1u << i;
    } else if (!Near(pulse, 600)) {
      return std::nullopt;
    }
  }
  IrFrame frame;
  frame.protocol = IrProtocol::kSony;
  frame.bits = static_cast<int>(n);
  // Pulse width carries each bit, least significant first: the low 7 bits are the command and the
  // rest (5, 8 or 13) the address.
  frame.command = bits & 0x7F;
  frame.address = bits >> 7;
  return frame;
}

}  // namespace

std::string_view IrProtocolName(IrProtocol protocol) {
  switch (protocol) {
    case IrProtocol::kNec: return "nec";
    case IrProtocol::kNecRepeat: return "nec-repeat";
    case IrProtocol::kRc5: return "rc5";
    case IrProtocol::kRc6: return "rc6";
    case IrProtocol::kSony: return "sony";
  }
  return "unknown";
}

bool IsNecRepeatFrame(std::span<const std::uint32_t> durations) {
  const auto d = FirstFrame(durations);
  return d.size() == 3 && Near(d[0], 9000) && Near(d[1], 2250) && Near(d[2], 560);
}

std::optional<IrFrame> RecogniseFrame(std::span<const std::uint32_t> durations) {
  const auto d = FirstFrame(durations);
  if (d.empty()) return std::nullopt;
  // A repeat frame carries no address or command, so only its protocol is set.
  if (IsNecRepeatFrame(d)) {
    IrFrame frame;
    frame.protocol = IrProtocol::kNecRepeat;
    return frame;
  }
  // The pulse-distance protocols are tried before the Manchester ones; RC-5, which has no leader
  // to check, comes last.
  if (auto f = DecodeNec(d)) return f;
  if (auto f = DecodeSony(d)) return f;
  if (auto f = DecodeRc6(d)) return f;
  return DecodeRc5(d);
}

bool SameKeyIgnoringToggle(const IrCode& a, const IrCode& b) {
  if (SameKey(a, b)) return true;
  const auto fa = RecogniseFrame(a.durations);
  const auto fb = RecogniseFrame(b.durations);
  // A repeat frame never matches by this route: a repeat in the first argument returns false, and
  // a repeat in the second differs in protocol.
  if (!fa || !fb || fa->protocol == IrProtocol::kNecRepeat) return false;
  // The toggle is left out of the comparison, so two presses of the same RC-5 key match.
  return fa->protocol == fb->protocol && fa->address == fb->address && fa->command == fb->command &&
         fa->bits == fb->bits;
}

bool SameKeyIgnoringToggle(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  auto code_a = DecodeIrCode(a);
  auto code_b = DecodeIrCode(b);
  return code_a.ok() && code_b.ok() && SameKeyIgnoringToggle(*code_a, *code_b);
}

IrCode EncodeRc5(std::uint32_t address, std::uint32_t command, bool toggle) {
  std::vector<bool> slots;
  // Start bit 1, then the second start bit as the inverse of command bit 6, so commands 64..127
  // decode back the same through DecodeRc5.
  PushBit(slots, true, true);
  PushBit(slots, !((command >> 6) & 1), true);
  PushBit(slots, toggle, true);
  for (int i = 4; i >= 0; --i) PushBit(slots, (address >> i) & 1, true);
  for (int i = 5; i >= 0; --i) PushBit(slots, (command >> i) & 1, true);
  IrCode code;
  code.carrier_hz = kRc5Carrier;
  code.durations = FromSlots(slots, kRc5Unit);
  return code;
}

IrCode EncodeRc6(std::uint32_t address, std::uint32_t command, bool toggle) {
  // A leader of 6 pulse units and 2 space units, start bit 1, mode 0, a double-width toggle, then
  // address and command most significant first.
  std::vector<bool> slots(6, true);
  slots.insert(slots.end(), 2, false);
  PushBit(slots, true, false);
  for (int i = 0; i < 3; ++i) PushBit(slots, false, false);
  PushBit(slots, toggle, false, 2);
  const std::uint32_t bits = ((address & 0xFF) << 8) | (command & 0xFF);
  for (int i = 15; i >= 0; --i) PushBit(slots, (bits >> i) & 1, false);
  IrCode code;
  code.carrier_hz = kRc5Carrier;
  code.durations = FromSlots(slots, kRc6Unit);
  return code;
}

bool HasFlippableToggle(const IrCode& code) {
  if (const auto frame = RecogniseFrame(code.durations); frame && frame->HasToggle()) return true;
  return code.HasToggle() && code.toggle_count == 2 && code.toggle_first % 2 == 0;
}

Result<IrCode> FlipToggle(const IrCode& code) {
  if (const auto frame = RecogniseFrame(code.durations); frame && frame->HasToggle()) {
    IrCode flipped = frame->protocol == IrProtocol::kRc5 ? EncodeRc5(frame->address, frame->command, !frame->toggle)
                                                         : EncodeRc6(frame->address, frame->command, !frame->toggle);
    // A non-zero carrier from the original code is kept; a zero one leaves the encoder's 36000.
    if (code.carrier_hz != 0) flipped.carrier_hz = code.carrier_hz;
    return flipped;
  }
  if (!code.HasToggle() || code.toggle_count != 2 || code.toggle_first % 2 != 0) {
    return MakeError("IR code: no toggle bit to flip");
  }
  // A pulse-distance toggle bit: its space takes the other of the two
  // space lengths the code's bits use (the leader's space is not a bit).
  const std::size_t toggle_space = std::size_t{code.toggle_first} + 1;
  std::uint32_t shortest = 0, longest = 0;
  // Only spaces from index 3 on are scanned, which skips the leader's space at 1 and any final
  // space with no pulse after it.
  for (std::size_t i = 3; i + 1 < code.durations.size(); i += 2) {
    if (i == toggle_space) continue;
    const std::uint32_t d = code.durations[i];
    if (shortest == 0 || d < shortest) shortest = d;
    longest = std::max(longest, d);
  }
  if (shortest == 0 || SameDuration(shortest, longest)) {
    return MakeError("IR code: the toggle bit's two space lengths cannot be told from the code");
  }
  IrCode flipped = code;
  const std::uint32_t now = code.durations[toggle_space];
  // Above the midpoint counts as long: with spaces 560 and 1690 the sum is 2250, so a toggle space
  // of 1690 (3380 > 2250) becomes 560.
  const bool is_long = now * 2 > shortest + longest;
  flipped.durations[toggle_space] = is_long ? shortest : longest;
  flipped.toggle_value = !code.toggle_value;
  return flipped;
}

}  // namespace quorvane::platform
