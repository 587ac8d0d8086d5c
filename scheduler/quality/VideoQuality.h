#pragma once
// The recording quality a schedule carries (kbit/s): the video bit-rate
// ranges by source and mode, the audio bit-rate codes, and the minimum and
// maximum derived from an average.

#include <array>
#include <optional>

namespace quorvane::scheduler {

// Values of the editor's video source list.
enum VideoSource : int {
  kSourceComposite = 1,
  kSourceSVideo = 2,
  kSourceYPbPr = 4,
};

// The part of a schedule's quality block the bit-rate dialog edits.
struct QualityValues {
  int bIsCbr = 0;
  int lVideoAverageBitRate = 0;
  int lVideoMaxBitRate = 0;
  int lVideoMinBitRate = 0;
  int lAudioBitRate = 0;

  bool operator==(const QualityValues&) const = default;
};

struct VideoRange {
  int average = 0;
  int minimum = 0;
  int maximum = 0;

  bool operator==(const VideoRange&) const = default;
};

// The slider range of a source in constant or variable mode; nothing for a
// source the list does not offer.
std::optional<VideoRange> VideoRangeFor(int source, bool constant);

struct AudioRate {
  int kbps;  // shown
  int code;  // stored in lAudioBitRate
};

inline constexpr std::array<AudioRate, 10> kAudioRates = {{
    {64, 1},
    {96, 2},
    {112, 4},
    {128, 8},
    {160, 16},
    {192, 32},
    {224, 64},
    {256, 128},
    {320, 256},
    {384, 512},
}};

// The code a schedule without an audio rate gets (128 Kbps).
inline constexpr int kDefaultAudioCode = 8;

// Index into kAudioRates of a code; -1 when no entry has it.
int AudioIndexOfCode(int code);

struct BitRateBounds {
  int minimum = 0;
  int maximum = 0;

  bool operator==(const BitRateBounds&) const = default;
};

// average x 0.6 and x 1.4 (truncated), the minimum raised to at least 2000
// (Composite, S-Video) or 6000 (YPbPr) and the maximum lowered to at most
// 10000 or 20000; nothing for another source.
std::optional<BitRateBounds> DerivedBounds(int source, int average);

// Writes the derived minimum and maximum of the schedule's average; another
// source changes nothing. Runs after the bit-rate dialog's OK.
void ApplyDerivedBounds(QualityValues& quality, int source);

// The average a source starts with (8000 Composite and S-Video, 15000
// YPbPr) and its derived bounds; another source changes nothing. Runs when
// a schedule has no bit rate yet and whenever the user picks a source.
void ApplySourceDefaults(QualityValues& quality, int source);

}  // namespace quorvane::scheduler
