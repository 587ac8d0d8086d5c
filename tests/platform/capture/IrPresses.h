#pragma once
// Key presses of real remote-control protocols, built from their published
// timings (NEC, RC-5, RC-6 mode 0, Sony SIRC) with a little per-press
// jitter, as a receiver reports them: pulse first, alternating.

#include <cmath>
#include <cstdint>
#include <vector>

namespace quorvane::testing {

using Durations = std::vector<std::uint32_t>;

// Every duration scaled by up to +/-`percent` %, differently per `seed`.
inline Durations Jitter(Durations d, int seed, int percent = 6) {
  for (std::size_t i = 0; i < d.size(); ++i) {
    const int step = static_cast<int>((i * 7 + static_cast<std::size_t>(seed) * 13) % (2 * percent + 1)) - percent;
    d[i] = static_cast<std::uint32_t>(std::lround(d[i] * (100.0 + step) / 100.0));
  }
  return d;
}

// Half-bit levels (true = carrier on) to durations; leading and trailing
// silence dropped.
inline Durations FromLevels(const std::vector<bool>& levels, std::uint32_t unit) {
  Durations out;
  std::size_t i = 0;
  while (i < levels.size() && !levels[i]) ++i;
  std::size_t end = levels.size();
  while (end > i && !levels[end - 1]) --end;
  while (i < end) {
    std::size_t j = i;
    while (j < end && levels[j] == levels[i]) ++j;
    out.push_back(static_cast<std::uint32_t>(j - i) * unit);
    i = j;
  }
  return out;
}

// NEC: 9 ms + 4.5 ms leader, 32 bits LSB first (address, ~address,
// command, ~command), 560 µs pulses, 560 / 1690 µs spaces, stop pulse.
inline Durations NecFrame(std::uint8_t address, std::uint8_t command) {
  Durations d{9000, 4500};
  const std::uint32_t bits = address | (std::uint32_t(std::uint8_t(~address)) << 8) |
                             (std::uint32_t(command) << 16) | (std::uint32_t(std::uint8_t(~command)) << 24);
  for (int i = 0; i < 32; ++i) {
    d.push_back(560);
    d.push_back((bits >> i) & 1 ? 1690 : 560);
  }
  d.push_back(560);
  return d;
}
inline Durations NecRepeat() { return {9000, 2250, 560}; }

// RC-5: 14 bits of 1.778 ms, Manchester, a 1 is space then pulse: two
// start bits (1, 1), toggle, 5 address bits, 6 command bits, MSB first.
inline Durations Rc5Frame(int address, int command, bool toggle) {
  std::vector<bool> levels;
  auto bit = [&](bool one) {
    levels.push_back(!one);
    levels.push_back(one);
  };
  bit(true);
  bit(true);
  bit(toggle);
  for (int i = 4; i >= 0; --i) bit((address >> i) & 1);
  for (int i = 5; i >= 0; --i) bit((command >> i) & 1);
  return FromLevels(levels, 889);
}

// RC-6 mode 0: 2.666 ms leader pulse, 889 µs space, start bit 1, mode 000,
// the double-width trailer bit (the toggle), 8 address and 8 command bits;
// a 1 is pulse then space, half-bits of 444 µs.
inline Durations Rc6Frame(int address, int command, bool toggle) {
  std::vector<bool> levels(6, true);
  levels.insert(levels.end(), 2, false);
  auto bit = [&](bool one, int width = 1) {
    levels.insert(levels.end(), static_cast<std::size_t>(width), one);
    levels.insert(levels.end(), static_cast<std::size_t>(width), !one);
  };
  bit(true);
  bit(false);
  bit(false);
  bit(false);
  bit(toggle, 2);
  for (int i = 7; i >= 0; --i) bit((address >> i) & 1);
  for (int i = 7; i >= 0; --i) bit((command >> i) & 1);
  return FromLevels(levels, 444);
}

// Sony SIRC 12-bit: 2.4 ms header pulse, then 7 command and 5 address bits
// LSB first, each a 600 µs space and a 1200 µs (1) or 600 µs (0) pulse.
inline Durations SonyFrame(int address, int command) {
  Durations d{2400};
  const std::uint32_t bits = static_cast<std::uint32_t>(command & 0x7F) | (static_cast<std::uint32_t>(address & 0x1F) << 7);
  for (int i = 0; i < 12; ++i) {
    d.push_back(600);
    d.push_back((bits >> i) & 1 ? 1200 : 600);
  }
  return d;
}

}  // namespace quorvane::testing
