// Placing the skin's controls: at start every placed control takes its
// design rectangle, on a size change each follows the window as its fix
// value says.

#include <gtest/gtest.h>

#include "SkinTestFiles.h"
#include "scheduler/skin/SkinControlIds.h"
#include "scheduler/skin/SkinLoader.h"
#include "scheduler/skin/SkinPlacement.h"

namespace quorvane::skin {
namespace {

// Builds one control, id 42, at (10, 20, 30, 40) in a 400 by 245 design, with the given fix value.
CSkinStyle OneControl(int fix) {
  CSkinStyle style;
  style.minwidth = 400;
  style.minheight = 245;
  SkinControl c;
  c.id = 42;
  c.x = 10;
  c.y = 20;
  c.w = 30;
  c.h = 40;
  c.fix = fix;
  style.controls.push_back(c);
  return style;
}

// Resizing to 640 by 480 adds 240 to the width and 235 to the height. Fix 1 moves x to 250, fix 2
// moves y to 255, fix 3 does both, and fix 4 grows the size to 270 by 275 and marks it resized.
// Fix -1 is never placed, and the unknown values 5 and -2 go to (0, 0).
TEST(SkinPlacementTest, EachFixValueOnResize) {
  struct Case {
    int fix;
    int width, height;
    bool placed;
    SkinRect rect;
    bool resize;
  } cases[] = {
      {0, 640, 480, true, {10, 20, 30, 40}, false},
      {1, 640, 480, true, {250, 20, 30, 40}, false},
      {2, 640, 480, true, {10, 255, 30, 40}, false},
      {3, 640, 480, true, {250, 255, 30, 40}, false},
      {4, 640, 480, true, {10, 20, 270, 275}, true},
      {-1, 640, 480, false, {}, false},
      {5, 640, 480, true, {0, 0, 30, 40}, false},
      {-2, 640, 480, true, {0, 0, 30, 40}, false},
      // Back at the design size every anchor gives the design position.
      {3, 400, 245, true, {10, 20, 30, 40}, false},
      {4, 400, 245, true, {10, 20, 30, 40}, true},
      // Smaller than the design: anchors move left/up, growth stops at 0.
      {3, 390, 240, true, {0, 15, 30, 40}, false},
      {4, 350, 200, true, {10, 20, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fix " + std::to_string(c.fix) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height));
    // Resize mode, so the placement follows the window size.
    const auto placed = PlaceSkinControls(OneControl(c.fix), c.width, c.height, SkinPlacing::Resize);
    if (!c.placed) {
      EXPECT_TRUE(placed.empty());
      continue;
    }
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], (SkinPlacement{42, c.rect, c.resize}));
  }
}

// At start, every fix except -1 gives the design rectangle marked as resized, whatever the window
// size.
TEST(SkinPlacementTest, AtStartEveryPlacedControlTakesItsDesignRectangle) {
  for (int fix : {0, 1, 2, 3, 4, 5, -2}) {
    const auto placed = PlaceSkinControls(OneControl(fix), 640, 480, SkinPlacing::Start);
    ASSERT_EQ(placed.size(), 1u) << fix;
    EXPECT_EQ(placed[0], (SkinPlacement{42, {10, 20, 30, 40}, true})) << fix;
  }
  EXPECT_TRUE(PlaceSkinControls(OneControl(-1), 400, 245, SkinPlacing::Start).empty());
}

TEST(SkinPlacementTest, ShippedSkinFollowsALargerWindow) {
  CSkinStyle style;
  ASSERT_TRUE(LoadSkinStyle(testing::SourceFolder() + "/data", kScheduleSkinFile, style));
  const int w = 640, h = 480;
  const auto placed = PlaceSkinControls(style, w, h, SkinPlacing::Resize);
  ASSERT_EQ(placed.size(), style.controls.size());
  // Record order is kept.
  for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i].id, style.controls[i].id);
  // Finds a control's rectangle by id. A missing id records a failure and returns an empty
  // rectangle, so the checks that follow still run.
  auto at = [&](int id) {
    for (const SkinPlacement& p : placed) {
      if (p.id == id) return p.rect;
    }
    ADD_FAILURE() << "not placed: " << id;
    return SkinRect{};
  };
  // Same distance to the edges it follows as in the design.
  EXPECT_EQ(w - (at(kSkinCloseButton).x + at(kSkinCloseButton).w), 8);
  EXPECT_EQ(at(kSkinCloseButton).y, 8);
  EXPECT_EQ(w - (at(kSkinDeleteAllButton).x + at(kSkinDeleteAllButton).w), 12);
  for (int id : {kSkinAddButton, kSkinUpdateButton, kSkinDeleteButton, kSkinDeleteAllButton}) {
    EXPECT_EQ(h - (at(id).y + at(id).h), 10) << id;
  }
  EXPECT_EQ(at(kSkinAddButton).x, 12);
  const SkinRect list = at(kSkinScheduleList);
  // The list grows by the window's growth: 384 + 240 = 624 = w - 16 wide, and 138 + 235 high.
  EXPECT_EQ(list, (SkinRect{8, 40, w - 16, 138 + h - 245}));
  // The clock label moves down by 235: 182 + 235 = 417 = 40 + 373 + 4.
  EXPECT_EQ(at(kSkinClockLabel).y, list.y + list.h + 4);
  // The next label moves right by 240: 196 + 240 + 192 = 628 = w - 12.
  EXPECT_EQ(at(kSkinNextLabel).x + at(kSkinNextLabel).w, w - 12);
}

}  // namespace
}  // namespace quorvane::skin
