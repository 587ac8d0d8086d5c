// The recurrence boxes and the split-size row.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "scheduler/editor/RecurrenceBoxes.h"
#include "scheduler/editor/SplitSettings.h"

namespace quorvane::scheduler {
namespace {

// Day indices run from Monday 0 to Sunday 6. kOnceClick marks a click on the Once box within a
// click list and is not a day.
constexpr int kMonday = 0;
constexpr int kWednesday = 2;
constexpr int kSunday = 6;
constexpr int kOnceClick = -1;

// Each case builds the boxes from an interval and day flags, replays the clicks in order, then
// checks Once, the days and the date picker.
TEST(RecurrenceBoxesTest, ClicksFollowTheRules) {
  struct Case {
    const char* name;
    std::int32_t interval;
    std::array<std::int32_t, 7> flags;
    std::vector<int> clicks;  // day indices, kOnceClick for "Once"
    bool once;
    std::array<std::int32_t, 7> days;
    bool dateEnabled;
  };
  // By these cases, interval 1 shows as Once with no days ticked, and the date is enabled exactly
  // when Once is ticked; clicks outside 0..6 change nothing.
  const Case cases[] = {
      {"once schedule", 0, {1, 0, 0, 0, 0, 0, 0}, {}, true, {}, true},
      {"daily schedule shows once", 1, {1, 1, 1, 1, 1, 1, 1}, {}, true, {}, true},
      {"weekly schedule", 2, {1, 0, 1, 0, 0, 0, 1}, {}, false, {1, 0, 1, 0, 0, 0, 1}, false},
      {"weekly without days", 2, {}, {}, false, {}, false},
      {"monday clears once and locks the date", 0, {}, {kMonday}, false, {1, 0, 0, 0, 0, 0, 0}, false},
      {"clearing the last day ticks once", 0, {}, {kMonday, kMonday}, true, {}, true},
      {"two days, one cleared", 0, {}, {kMonday, kSunday, kMonday}, false, {0, 0, 0, 0, 0, 0, 1}, false},
      {"once cannot be cleared", 0, {}, {kOnceClick}, true, {}, true},
      {"once clears every day", 2, {1, 0, 1, 0, 0, 0, 1}, {kOnceClick}, true, {}, true},
      {"out of range ignored", 0, {}, {7, -2}, true, {}, true},
      {"day after once", 2, {0, 0, 1, 0, 0, 0, 0}, {kOnceClick, kWednesday}, false, {0, 0, 1, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecurrenceBoxes boxes(c.interval, c.flags);
    for (int click : c.clicks) {
      if (click == kOnceClick) {
        boxes.ClickOnce();
      } else {
        boxes.ClickDay(click);
      }
    }
    EXPECT_EQ(boxes.once(), c.once);
    EXPECT_EQ(boxes.dayFlags(), c.days);
    EXPECT_EQ(boxes.dateEnabled(), c.dateEnabled);
    // The interval follows Once: 0 when it is ticked, 2 otherwise.
    EXPECT_EQ(boxes.interval(), c.once ? 0 : 2);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(boxes.day(i), c.days[static_cast<std::size_t>(i)] != 0) << i;
  }
}

// On screen the weekday boxes start with Sunday (6), then Monday (0), and end with Saturday (5).
TEST(RecurrenceBoxesTest, ScreenOrderStartsOnSunday) {
  EXPECT_EQ(kWeekdayBoxOrder.front(), kSunday);
  EXPECT_EQ(kWeekdayBoxOrder[1], kMonday);
  EXPECT_EQ(kWeekdayBoxOrder.back(), 5);  // Saturday
}

// With splitfile 0 the list shows DVD at 4096, whatever the size. With splitfile 1, a size of 650
// picks CD, 4096 picks DVD, and any other size picks custom, where a size of 0 shows 4096.
TEST(SplitSettingsTest, StartFromTheSchedule) {
  struct Case {
    int splitfile, splitsize;
    bool ticked;
    int choice;
    const char* shown;
    bool sizeEnabled;
  };
  const Case cases[] = {
      {0, 0, false, kSplitDvd, "4096", false},
      {0, 650, false, kSplitDvd, "4096", false},
      {1, 650, true, kSplitCd, "650", false},
      {1, 4096, true, kSplitDvd, "4096", false},
      {1, 1000, true, kSplitCustom, "1000", true},
      {1, 0, true, kSplitCustom, "4096", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.splitfile << "/" << c.splitsize);
    const SplitSettings split(c.splitfile, c.splitsize);
    EXPECT_EQ(split.ticked(), c.ticked);
    EXPECT_EQ(split.listEnabled(), c.ticked);
    EXPECT_EQ(split.choice(), c.choice);
    EXPECT_EQ(split.sizeText(), c.shown);
    EXPECT_EQ(split.sizeEnabled(), c.sizeEnabled);
  }
}

// Steps run in the order tick, choose, then type. Typing "12ab" writes 12, from its leading
// digits, and a choice of 5 outside the list keeps DVD. When unticked, even custom writes
// splitfile 0 and size 0.
TEST(SplitSettingsTest, ChangesAndWhatSaveWrites) {
  struct Case {
    const char* name;
    int splitsize;  // the schedule's, split off
    bool tick;
    int choice;
    const char* typed;  // into the MB edit afterwards; nullptr: nothing
    const char* shown;
    bool sizeEnabled;
    int splitfile, written;
  };
  const Case cases[] = {
      {"untouched", 0, false, kSplitDvd, nullptr, "4096", false, 0, 0},
      {"ticked, DVD", 0, true, kSplitDvd, nullptr, "4096", false, 1, 4096},
      {"ticked, CD", 0, true, kSplitCd, nullptr, "650", false, 1, 650},
      {"custom shows the schedule's size", 2000, true, kSplitCustom, nullptr, "2000", true, 1, 2000},
      {"custom typed", 0, true, kSplitCustom, "1234", "1234", true, 1, 1234},
      {"custom typed text", 0, true, kSplitCustom, "12ab", "12ab", true, 1, 12},
      {"custom cleared", 0, false, kSplitCustom, nullptr, "4096", false, 0, 0},
      {"out of the list keeps DVD", 0, true, 5, nullptr, "4096", false, 1, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Splitfile starts at 0, so only the tick decides what is written.
    SplitSettings split(0, c.splitsize);
    split.SetTicked(c.tick);
    split.Choose(c.choice);
    if (c.typed != nullptr) split.SetCustomText(c.typed);
    EXPECT_EQ(split.sizeText(), c.shown);
    EXPECT_EQ(split.sizeEnabled(), c.sizeEnabled);
    EXPECT_EQ(split.splitfile(), c.splitfile);
    EXPECT_EQ(split.splitsize(), c.written);
  }
}

// Typed text is dropped once a preset is chosen. Choosing custom again shows the schedule's 1000,
// and unticking disables both controls and writes a size of 0.
TEST(SplitSettingsTest, SwitchingBackToAPresetShowsItsSizeAgain) {
  SplitSettings split(1, 1000);
  split.SetCustomText("777");
  split.Choose(kSplitCd);
  EXPECT_EQ(split.sizeText(), "650");
  split.Choose(kSplitCustom);
  // The schedule's own size, not what was typed before.
  EXPECT_EQ(split.sizeText(), "1000");
  split.SetTicked(false);
  EXPECT_FALSE(split.sizeEnabled());
  EXPECT_FALSE(split.listEnabled());
  EXPECT_EQ(split.splitsize(), 0);
}

}  // namespace
}  // namespace quorvane::scheduler
