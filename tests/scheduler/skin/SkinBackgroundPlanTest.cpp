// The background as drawing steps: bitmaps in their own size with their
// last row, last column and last pixel stretched over what remains, for the
// design size, a larger and a smaller window, and nested pieces.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scheduler/skin/SkinBackgroundPlan.h"

namespace quorvane::skin {
namespace {

using Step = BackgroundStep;
using Ops = std::vector<BackgroundOp>;

// Builds a leaf piece that draws the named bitmap; w and h default to 0 and are set only where an
// edge piece needs its width or height.
SkinPiece Bitmap(const std::string& name, SkinAlign align = SkinAlign::Fill, int w = 0, int h = 0) {
  SkinPiece p;
  p.bitmap = name;
  p.align = align;
  p.w = w;
  p.h = h;
  return p;
}

// Builds a piece with no bitmap of its own; its children are laid out inside the room its
// alignment and height give it.
SkinPiece Holder(SkinAlign align, int h, std::vector<SkinPiece> children) {
  SkinPiece p;
  p.align = align;
  p.h = h;
  p.children = std::move(children);
  return p;
}

// The list window's skin: title, buttons and body bands.
CSkinStyle ListWindowStyle() {
  CSkinStyle style;
  // The minimum size equals the design size used in the first test, 400 by 245.
  style.minwidth = 400;
  style.minheight = 245;
  style.layouts.push_back(Holder(SkinAlign::Top, 36, {Bitmap("top")}));
  style.layouts.push_back(Holder(SkinAlign::Bottom, 44, {Bitmap("bottom")}));
  style.layouts.push_back(Holder(SkinAlign::Fill, 0, {Bitmap("fill")}));
  return style;
}

// A name missing from the map yields nullopt. The "unloadable bitmap" case expects no step for
// such a bitmap.
BitmapSizeOf Sizes(std::map<std::string, SkinSize> sizes) {
  return [sizes = std::move(sizes)](const std::string& name) -> std::optional<SkinSize> {
    const auto it = sizes.find(name);
    if (it == sizes.end()) return std::nullopt;
    return it->second;
  };
}

// The artwork is exactly 400 wide, so only the height of the fill band differs from the bitmaps at
// the design size.
const BitmapSizeOf kArtwork = Sizes({{"top", {400, 36}}, {"fill", {400, 8}}, {"bottom", {400, 44}}});

TEST(SkinBackgroundPlanTest, DesignSizeStretchesOnlyTheBodyDownwards) {
  // The bottom band starts at 245 - 44 = 201, which leaves the body 201 - 36 = 165 rows. The fill
  // bitmap covers its own 8 rows, and its last row (source y 7, height 1) is stretched over the
  // other 157. The bands are drawn top, bottom, then fill.
  const Ops expected = {
      {Step::DrawOwnSize, "top", {0, 0, 400, 36}, {0, 0, 400, 36}},
      {Step::DrawOwnSize, "bottom", {0, 201, 400, 44}, {0, 0, 400, 44}},
      {Step::DrawOwnSize, "fill", {0, 36, 400, 8}, {0, 0, 400, 8}},
      {Step::StretchLastRow, "fill", {0, 44, 400, 157}, {0, 7, 400, 1}},
  };
  EXPECT_EQ(PlanSkinBackground(ListWindowStyle(), 400, 245, kArtwork), expected);
}

TEST(SkinBackgroundPlanTest, LargerWindowFillsEdgesThenCorner) {
  // At 640 by 480 each band gains 640 - 400 = 240 columns, copied from its last source column (x
  // 399). The bottom moves to 480 - 44 = 436, and the body's 400 rows split into 8 own plus 392
  // stretched. The 240 by 392 corner repeats the single pixel (399, 7).
  const Ops expected = {
      {Step::DrawOwnSize, "top", {0, 0, 400, 36}, {0, 0, 400, 36}},
      {Step::StretchLastColumn, "top", {400, 0, 240, 36}, {399, 0, 1, 36}},
      {Step::DrawOwnSize, "bottom", {0, 436, 400, 44}, {0, 0, 400, 44}},
      {Step::StretchLastColumn, "bottom", {400, 436, 240, 44}, {399, 0, 1, 44}},
      {Step::DrawOwnSize, "fill", {0, 36, 400, 8}, {0, 0, 400, 8}},
      {Step::StretchLastRow, "fill", {0, 44, 400, 392}, {0, 7, 400, 1}},
      {Step::StretchLastColumn, "fill", {400, 36, 240, 8}, {399, 0, 1, 8}},
      {Step::StretchLastPixel, "fill", {400, 44, 240, 392}, {399, 7, 1, 1}},
  };
  const Ops plan = PlanSkinBackground(ListWindowStyle(), 640, 480, kArtwork);
  EXPECT_EQ(plan, expected);
  // Together the steps cover the client area exactly once.
  long long area = 0;
  // The target areas must add up to exactly 640 × 480. A gap or an overlap would make the total
  // differ unless the two happened to balance.
  for (const BackgroundOp& op : plan) area += static_cast<long long>(op.target.w) * op.target.h;
  EXPECT_EQ(area, 640LL * 480);
}

TEST(SkinBackgroundPlanTest, NarrowerWindowCutsTheBitmap) {
  // A narrower window cuts the source to 300 columns instead of stretching. The bottom sits at 56,
  // leaving the body 20 rows: 8 own and 12 stretched.
  const Ops plan = PlanSkinBackground(ListWindowStyle(), 300, 100, kArtwork);
  const Ops expected = {
      {Step::DrawOwnSize, "top", {0, 0, 300, 36}, {0, 0, 300, 36}},
      {Step::DrawOwnSize, "bottom", {0, 56, 300, 44}, {0, 0, 300, 44}},
      {Step::DrawOwnSize, "fill", {0, 36, 300, 8}, {0, 0, 300, 8}},
      {Step::StretchLastRow, "fill", {0, 44, 300, 12}, {0, 7, 300, 1}},
  };
  EXPECT_EQ(plan, expected);
  // Shorter than the bands: the body has no room left and is not drawn.
  for (const BackgroundOp& op : PlanSkinBackground(ListWindowStyle(), 400, 70, kArtwork)) {
    EXPECT_NE(op.bitmap, "fill");
  }
}

// These cases use a 100 by 100 window where only "bottom" has a size. The missing bitmap is
// skipped while the bottom band still lands at 100 - 44 = 56. Left and right pieces at the top
// level produce nothing. A top holder of height 0 takes all 100 rows (44 own, 56 from source row
// 43), and an empty holder draws nothing.
TEST(SkinBackgroundPlanTest, PiecesThatAreNotDrawn) {
  struct Case {
    const char* name;
    std::vector<SkinPiece> layouts;
    Ops expected;
  } cases[] = {
      {"unloadable bitmap", {Holder(SkinAlign::Top, 36, {Bitmap("missing")}), Holder(SkinAlign::Bottom, 44, {Bitmap("bottom")})},
       {{Step::DrawOwnSize, "bottom", {0, 56, 100, 44}, {0, 0, 100, 44}}}},
      {"left and right at the top level", {Bitmap("bottom", SkinAlign::Left, 10), Bitmap("bottom", SkinAlign::Right, 10)}, {}},
      {"top piece of height 0 takes the full height",
       {Holder(SkinAlign::Top, 0, {Bitmap("bottom")})},
       {{Step::DrawOwnSize, "bottom", {0, 0, 100, 44}, {0, 0, 100, 44}},
        {Step::StretchLastRow, "bottom", {0, 44, 100, 56}, {0, 43, 100, 1}}}},
      {"holder without children", {Holder(SkinAlign::Fill, 0, {})}, {}},
  };
  const BitmapSizeOf sizes = Sizes({{"bottom", {100, 44}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSkinStyle style;
    style.layouts = c.layouts;
    EXPECT_EQ(PlanSkinBackground(style, 100, 100, sizes), c.expected);
  }
}

TEST(SkinBackgroundPlanTest, NestedPiecesStackFromTheirEdges) {
  // A bitmap far larger than any target is cut to it, so each child's
  // single step shows the rectangle it was given.
  std::map<std::string, SkinSize> big;
  // At 1000 by 1000, every bitmap is larger than its target, so no step stretches and the source
  // size shows the rectangle each child was given.
  for (const char* name : {"t1", "t2", "b1", "l1", "r1", "f1", "f2"}) big[name] = {1000, 1000};
  SkinPiece body = Holder(SkinAlign::Fill, 0,
                          {
                              Bitmap("l1", SkinAlign::Left, 30),
                              Bitmap("t1", SkinAlign::Top, 0, 10),
                              Bitmap("f1"),
                              Bitmap("b1", SkinAlign::Bottom, 0, 20),
                              Bitmap("t2", SkinAlign::Top, 0, 5),
                              Bitmap("r1", SkinAlign::Right, 40),
                              Bitmap("f2", SkinAlign::Fill),
                          });
  CSkinStyle style;
  // This holder draws nothing but still takes 7 rows, so the body starts at y 7.
  style.layouts.push_back(Holder(SkinAlign::Top, 7, {}));  // pushes the fill band down
  style.layouts.push_back(std::move(body));
  const Ops plan = PlanSkinBackground(style, 200, 107, Sizes(big));
  // The body is (0, 7, 200, 100).
  std::map<std::string, SkinRect> got;
  for (const BackgroundOp& op : plan) {
    EXPECT_EQ(op.step, Step::DrawOwnSize) << op.bitmap;
    EXPECT_EQ((SkinSize{op.source.w, op.source.h}), (SkinSize{op.target.w, op.target.h})) << op.bitmap;
    got[op.bitmap] = op.target;
  }
  // Top and bottom children take their rows before left and right ones, even though l1 is listed
  // first. t1 takes 7..17, t2 stacks below at 17..22, and b1 takes 87..107. Then l1 and r1 (at 200
  // - 40 = 160) get the 65 rows between. Both fill children receive the same remaining 130 by 65
  // rectangle.
  const std::map<std::string, SkinRect> expected = {
      {"t1", {0, 7, 200, 10}},  {"b1", {0, 87, 200, 20}}, {"t2", {0, 17, 200, 5}},  {"l1", {0, 22, 30, 65}},
      {"r1", {160, 22, 40, 65}}, {"f1", {30, 22, 130, 65}}, {"f2", {30, 22, 130, 65}},
  };
  EXPECT_EQ(got, expected);
  // Edges first, fill last.
  ASSERT_EQ(plan.size(), 7u);
  EXPECT_EQ(plan[5].bitmap, "f1");
  EXPECT_EQ(plan[6].bitmap, "f2");
}

TEST(SkinBackgroundPlanTest, NestedChildrenBeyondTheRoomAreCut) {
  CSkinStyle style;
  style.layouts.push_back(Holder(SkinAlign::Fill, 0,
                                 {Bitmap("t", SkinAlign::Top, 0, 80), Bitmap("b", SkinAlign::Bottom, 0, 80),
                                  Bitmap("f")}));
  // The top child takes rows 0..80. The bottom child asks for 80 but only rows 80..100 remain, so
  // it is cut to 20 rows, and the fill child gets none.
  const Ops plan = PlanSkinBackground(style, 50, 100, Sizes({{"t", {50, 500}}, {"b", {50, 500}}, {"f", {50, 500}}}));
  ASSERT_EQ(plan.size(), 2u);  // no room is left for the fill child
  EXPECT_EQ(plan[0].target, (SkinRect{0, 0, 50, 80}));
  EXPECT_EQ(plan[1].target, (SkinRect{0, 80, 50, 20}));
}

}  // namespace
}  // namespace quorvane::skin
