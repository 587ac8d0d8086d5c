#pragma once
// What the command line's quality options mean for the encoders: the
// audio bit-rate codes of the scheduler's quality dialog, and the video
// rate control of a constant or variable bit rate.

#include <cstdint>
#include <optional>

namespace quorvane::tools::testcmd {

// kbit/s of an audio bit-rate code (1 = 64 ... 512 = 384); nothing for a
// value that is no code.
std::optional<int> AudioKbpsForCode(int code);

// The rate the recorder uses when the code is 0 or unknown (the quality
// dialog's own default entry).
inline constexpr int kDefaultAudioKbps = 128;

struct VideoRateControl {
  std::int64_t averageBps = 0;
  std::int64_t minimumBps = 0;  // 0: no lower bound
  std::int64_t maximumBps = 0;
  std::int64_t bufferBits = 0;  // the decoder's video buffer
  bool adjusted = false;        // the asked average lay outside what MPEG-2 takes here
};

// The MPEG-2 range the recorder accepts; an average outside it is moved
// to the nearer end.
inline constexpr std::int64_t kMinEncodedVideoKbps = 1000;
inline constexpr std::int64_t kMaxEncodedVideoKbps = 50000;

// Constant: every bound at the average. Variable: between 0.6 and 1.4
// times the average.
VideoRateControl VideoRateFor(std::int64_t averageKbps, bool constant);

}  // namespace quorvane::tools::testcmd
