/*
 * Holds the per-source bit-rate tables. VideoRangeFor gives the dialog's slider range by mode.
 * LimitsOf gives the floor, ceiling and default average that DerivedBounds and the two Apply
 * functions use. Any source other than Composite, S-Video or YPbPr yields nothing and changes
 * nothing.
 */
#include "scheduler/quality/VideoQuality.h"

#include <algorithm>

namespace quorvane::scheduler {
namespace {

bool IsStandardDefinition(int source) { return source == kSourceComposite || source == kSourceSVideo; }

struct SourceLimits {
  int floor;
  int ceiling;
  int defaultAverage;
};

std::optional<SourceLimits> LimitsOf(int source) {
  if (IsStandardDefinition(source)) return SourceLimits{2000, 10000, 8000};
  if (source == kSourceYPbPr) return SourceLimits{6000, 20000, 15000};
  return std::nullopt;
}

}  // namespace

std::optional<VideoRange> VideoRangeFor(int source, bool constant) {
  if (IsStandardDefinition(source)) {
    // The fields are in VideoRange's order: average, minimum, maximum.
    return constant ? VideoRange{8000, 2000, 10000} : VideoRange{5000, 3000, 6000};
  }
  if (source == kSourceYPbPr) {
    return constant ? VideoRange{15000, 6000, 20000} : VideoRange{11000, 8000, 13000};
  }
  return std::nullopt;
}

int AudioIndexOfCode(int code) {
  for (std::size_t i = 0; i < kAudioRates.size(); ++i) {
    if (kAudioRates[i].code == code) return static_cast<int>(i);
  }
  return -1;
}

std::optional<BitRateBounds> DerivedBounds(int source, int average) {
  const auto limits = LimitsOf(source);
  if (!limits) return std::nullopt;
  // Double precision, truncated towards zero, as the recording side expects.
  const int low = static_cast<int>(average * 0.6);
  const int high = static_cast<int>(average * 1.4);
  return BitRateBounds{std::max(low, limits->floor), std::min(high, limits->ceiling)};
}

void ApplyDerivedBounds(QualityValues& quality, int source) {
  if (const auto bounds = DerivedBounds(source, quality.lVideoAverageBitRate)) {
    quality.lVideoMinBitRate = bounds->minimum;
    quality.lVideoMaxBitRate = bounds->maximum;
  }
}

void ApplySourceDefaults(QualityValues& quality, int source) {
  const auto limits = LimitsOf(source);
  // An unknown source leaves the average and the bounds untouched.
  if (!limits) return;
  quality.lVideoAverageBitRate = limits->defaultAverage;
  ApplyDerivedBounds(quality, source);
}

}  // namespace quorvane::scheduler
