/*
 * Maps the quality dialog's audio codes to kbit/s and turns an average video rate into MPEG-2 rate
 * bounds and a buffer size.
 */
#include "tools/TestCmd/EncodingSettings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quorvane::tools::testcmd {

std::optional<int> AudioKbpsForCode(int code) {
  static constexpr std::array<std::pair<int, int>, 10> kCodes = {
      {{1, 64}, {2, 96}, {4, 112}, {8, 128}, {16, 160}, {32, 192}, {64, 224}, {128, 256}, {256, 320}, {512, 384}}};
  for (const auto& [known, kbps] : kCodes) {
    if (known == code) return kbps;
  }
  return std::nullopt;
}

VideoRateControl VideoRateFor(std::int64_t averageKbps, bool constant) {
  const std::int64_t kbps = std::clamp(averageKbps, kMinEncodedVideoKbps, kMaxEncodedVideoKbps);
  VideoRateControl rate;
  rate.adjusted = kbps != averageKbps;
  rate.averageBps = kbps * 1000;
  if (constant) {
    rate.minimumBps = rate.averageBps;
    rate.maximumBps = rate.averageBps;
  } else {
    // Example: 6000 kbit/s variable gives 3.6 to 8.4 Mbit/s and the main-level buffer; 12000
    // variable peaks at 16.8 Mbit/s and takes the high-level buffer.
    rate.minimumBps = kbps * 600;
    rate.maximumBps = kbps * 1400;
  }
  // Main level's buffer (1835008 bits, as DVD players have) while the peak
  // fits main level; above it high level's.
  rate.bufferBits = rate.maximumBps <= 15000000 ? 1835008 : 9781248;
  return rate;
}

}  // namespace quorvane::tools::testcmd
