// The quality tables: slider ranges by source and mode, the audio codes,
// and the minimum/maximum derived from an average.

#include "scheduler/quality/VideoQuality.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorvane::scheduler {
namespace {

// Each source the list offers has one range for constant mode and one for the other. VideoRangeFor
// returns no range for any other value, such as 0, negatives, 3 and 5.
TEST(VideoQualityTest, RangesBySourceAndMode) {
  struct Case {
    int source;
    bool constant;
    std::optional<VideoRange> range;
  };
  // Composite and S-Video expect the same pair of ranges. YPbPr has a higher pair of its own.
  const Case cases[] = {
      {kSourceComposite, true, VideoRange{8000, 2000, 10000}},
      {kSourceComposite, false, VideoRange{5000, 3000, 6000}},
      {kSourceSVideo, true, VideoRange{8000, 2000, 10000}},
      {kSourceSVideo, false, VideoRange{5000, 3000, 6000}},
      {kSourceYPbPr, true, VideoRange{15000, 6000, 20000}},
      {kSourceYPbPr, false, VideoRange{11000, 8000, 13000}},
      // Values the source list does not offer.
      {0, true, std::nullopt},
      {3, false, std::nullopt},
      {5, true, std::nullopt},
      {-1, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "source " << c.source << " constant " << c.constant);
    EXPECT_EQ(VideoRangeFor(c.source, c.constant), c.range);
  }
}

// Entry i must carry code 2 to the power i (1, 2, 4, ...), and AudioIndexOfCode must map that code
// back to i. For example, code 64 maps back to index 6.
TEST(VideoQualityTest, AudioCodesAreDistinctPowersOfTwoAndFoundByCode) {
  int expectedCode = 1;
  for (std::size_t i = 0; i < kAudioRates.size(); ++i) {
    EXPECT_EQ(kAudioRates[i].code, expectedCode) << i;
    EXPECT_EQ(AudioIndexOfCode(expectedCode), static_cast<int>(i));
    expectedCode *= 2;
  }
  EXPECT_EQ(kAudioRates.front().kbps, 64);
  EXPECT_EQ(kAudioRates.back().kbps, 384);
  // A new schedule's 64 is a code, not a rate: it is the 224 Kbps entry.
  EXPECT_EQ(kAudioRates[static_cast<std::size_t>(AudioIndexOfCode(64))].kbps, 224);
  EXPECT_EQ(kAudioRates[static_cast<std::size_t>(AudioIndexOfCode(kDefaultAudioCode))].kbps, 128);
  // Zero and -1 are refused, and so are sums of codes such as 3 (1+2) and 96 (32+64). 1024 is
  // refused too: it is a power of two, but it lies past the last entry's code.
  for (int code : {0, 3, 96, 1024, -1}) EXPECT_EQ(AudioIndexOfCode(code), -1) << code;
}

// DerivedBounds truncates average x 0.6 and average x 1.4. It then raises the minimum to the low
// end and caps the maximum at the high end of the source's constant-mode range, with no mode
// involved. For example, composite 3000 gives 1800, raised to 2000 (not 3000, the other mode's low
// end), and 4200.
TEST(VideoQualityTest, DerivedBoundsTruncateAndClampBySource) {
  struct Case {
    int source;
    int average;
    std::optional<BitRateBounds> bounds;
  };
  const Case cases[] = {
      // 12600 capped at 10000.
      {kSourceComposite, 9000, BitRateBounds{5400, 10000}},
      // 4800 raised to 6000.
      {kSourceYPbPr, 8000, BitRateBounds{6000, 11200}},
      {kSourceSVideo, 8000, BitRateBounds{4800, 10000}},
      {kSourceSVideo, 5000, BitRateBounds{3000, 7000}},
      {kSourceComposite, 3000, BitRateBounds{2000, 4200}},
      {kSourceYPbPr, 15000, BitRateBounds{9000, 20000}},
      {kSourceYPbPr, 20000, BitRateBounds{12000, 20000}},
      // Truncated, not rounded: 7777 x 0.6 = 4666.2, x 1.4 = 10887.8.
      {kSourceYPbPr, 7777, BitRateBounds{6000, 10887}},
      {kSourceComposite, 3333, BitRateBounds{2000, 4666}},
      {0, 9000, std::nullopt},
      {3, 9000, std::nullopt},
  };
  // Unknown sources give no bounds at all, rather than unclamped ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "source " << c.source << " average " << c.average);
    EXPECT_EQ(DerivedBounds(c.source, c.average), c.bounds);
  }
}

TEST(VideoQualityTest, SourceDefaultsAndDerivedBoundsWriteOnlyForKnownSources) {
  struct Case {
    int source;
    int average, minimum, maximum;  // after the defaults
  };
  const Case cases[] = {
      {kSourceComposite, 8000, 4800, 10000},
      {kSourceSVideo, 8000, 4800, 10000},
      {kSourceYPbPr, 15000, 9000, 20000},
      // Unchanged.
      {0, 7000, 1, 2},
      {3, 7000, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The fields in order are bIsCbr 1, average 7000, maximum 2, minimum 1 and audio code 64.
    // Minimum 1 and maximum 2 survive only where the source is unknown.
    QualityValues quality{1, 7000, 2, 1, 64};
    // For a known source, the expected average is the first value of the constant-mode range, and
    // the bounds are derived from it. For example, composite 8000 gives 4800 and 11200, capped to
    // 10000.
    ApplySourceDefaults(quality, c.source);
    EXPECT_EQ(quality.lVideoAverageBitRate, c.average);
    EXPECT_EQ(quality.lVideoMinBitRate, c.minimum);
    EXPECT_EQ(quality.lVideoMaxBitRate, c.maximum);
    EXPECT_EQ(quality.bIsCbr, 1);
    EXPECT_EQ(quality.lAudioBitRate, 64);
  }
  QualityValues other{1, 9000, 2, 1, 64};
  // Source 7 is unknown, so the record stays as it was. Composite then derives from the kept
  // average 9000: 5400, and 12600 capped to 10000. Only the minimum and maximum change.
  ApplyDerivedBounds(other, 7);
  EXPECT_EQ(other, (QualityValues{1, 9000, 2, 1, 64}));
  ApplyDerivedBounds(other, kSourceComposite);
  EXPECT_EQ(other, (QualityValues{1, 9000, 10000, 5400, 64}));
}

}  // namespace
}  // namespace quorvane::scheduler
