// The window outline: the stepped polygon for any client size and the
// outline used at start for the design size.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scheduler/skin/SkinOutline.h"

namespace quorvane::skin {
namespace {

using Points = std::vector<SkinPoint>;

// A bounding box with a defaulted operator== so EXPECT_EQ can compare whole boxes.
struct Bounds {
  int left, top, right, bottom;
  bool operator==(const Bounds&) const = default;
};

// Starts from the first point, so the list must not be empty.
Bounds BoundsOf(const Points& points) {
  Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const SkinPoint& p : points) {
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  return b;
}

// Exact-match search for a vertex.
bool Has(const Points& points, SkinPoint p) { return std::find(points.begin(), points.end(), p) != points.end(); }

// Each size gives the same 25-vertex pattern, with the right and bottom vertices at fixed offsets
// from w and h. For example, the top edge ends at w - 8: (392, 0) at width 400 and (632, 0) at
// width 640.
TEST(SkinOutlineTest, PolygonForAClientSize) {
  struct Case {
    int w, h;
    Points expected;
  } cases[] = {
      {400, 245, {{8, 0},     {392, 0},   {392, 1},   {394, 1},   {399, 6},   {399, 7},   {400, 8},
                  {400, 237}, {399, 238}, {399, 239}, {394, 244}, {393, 244}, {392, 245}, {9, 245},
                  {8, 244},   {7, 244},   {6, 243},   {1, 238},   {2, 238},   {0, 236},   {0, 8},
                  {1, 7},     {1, 6},     {6, 1},     {7, 1}}},
      {640, 480, {{8, 0},     {632, 0},   {632, 1},   {634, 1},   {639, 6},   {639, 7},   {640, 8},
                  {640, 472}, {639, 473}, {639, 474}, {634, 479}, {633, 479}, {632, 480}, {9, 480},
                  {8, 479},   {7, 479},   {6, 478},   {1, 473},   {2, 473},   {0, 471},   {0, 8},
                  {1, 7},     {1, 6},     {6, 1},     {7, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Points outline = SkinOutline(c.w, c.h);
    EXPECT_EQ(outline, c.expected);
    // The extreme vertices touch 0, w and h exactly, even though the corners themselves are cut.
    EXPECT_EQ(BoundsOf(outline), (Bounds{0, 0, c.w, c.h}));
    // The four corners are cut away.
    for (SkinPoint corner : {SkinPoint{0, 0}, SkinPoint{c.w, 0}, SkinPoint{0, c.h}, SkinPoint{c.w, c.h}}) {
      EXPECT_FALSE(Has(outline, corner));
    }
  }
}

TEST(SkinOutlineTest, ResizedOutlineMovesOnlyTheRightAndBottomVertices) {
  // Growing by (dx, dy) moves each vertex by the edge it is tied to.
  const Points small = SkinOutline(401, 246);
  const Points large = SkinOutline(1021, 777);
  // The vertex count does not depend on size, so vertices can be compared by index.
  ASSERT_EQ(small.size(), 25u);
  ASSERT_EQ(large.size(), small.size());
  for (std::size_t i = 0; i < small.size(); ++i) {
    const int dx = large[i].x - small[i].x;
    const int dy = large[i].y - small[i].y;
    EXPECT_TRUE(dx == 0 || dx == 620) << i;
    EXPECT_TRUE(dy == 0 || dy == 531) << i;
    // 200 is 401 / 2 rounded down and 123 is 246 / 2, so each vertex is tied to its nearer edge.
    EXPECT_EQ(dx != 0, small[i].x > 200) << i;
    EXPECT_EQ(dy != 0, small[i].y > 123) << i;
  }
}

TEST(SkinOutlineTest, StartOutlineForTheDesignSize) {
  // The start outline is closed: 27 points, with the first repeated at the end.
  const Points start = SkinStartOutline();
  ASSERT_EQ(start.size(), 27u);
  EXPECT_EQ(start.front(), start.back());
  EXPECT_EQ(BoundsOf(start), (Bounds{0, 0, kSkinStartWidth, kSkinStartHeight}));
  // Left-right symmetric...
  for (const SkinPoint& p : start) {
    // Mirroring x to kSkinStartWidth - x must land on another vertex.
    EXPECT_TRUE(Has(start, {kSkinStartWidth - p.x, p.y})) << p.x << "," << p.y;
  }
  // ...with the left-hand corners of the general outline at that size.
  const Points general = SkinOutline(kSkinStartWidth, kSkinStartHeight);
  // On the left half, the start outline and the general outline have exactly the same vertices.
  for (const SkinPoint& p : general) {
    if (p.x < kSkinStartWidth / 2) {
      EXPECT_TRUE(Has(start, p)) << p.x << "," << p.y;
    }
  }
  for (const SkinPoint& p : start) {
    if (p.x < kSkinStartWidth / 2) {
      EXPECT_TRUE(Has(general, p)) << p.x << "," << p.y;
    }
  }
  // These are mirrors of left-hand vertices: 400 - 9 = 391 at y 245, 400 - 0 = 400 at y 236, and
  // 400 - 8 = 392 at y 0.
  EXPECT_TRUE(Has(start, {391, 245}));
  EXPECT_TRUE(Has(start, {400, 236}));
  EXPECT_TRUE(Has(start, {392, 0}));
}

}  // namespace
}  // namespace quorvane::skin
