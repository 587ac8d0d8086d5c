#include "scheduler/skin/SkinOutline.h"

namespace quorvane::skin {

std::vector<SkinPoint> SkinOutline(int width, int height) {
  const int w = width;
  const int h = height;
  return {
      {8, 0},         {w - 8, 0},     {w - 8, 1},     {w - 6, 1},     {w - 1, 6},
      {w - 1, 7},     {w, 8},         {w, h - 8},     {w - 1, h - 7}, {w - 1, h - 6},
      {w - 6, h - 1}, {w - 7, h - 1}, {w - 8, h},     {9, h},         {8, h - 1},
      {7, h - 1},     {6, h - 2},     {1, h - 7},     {2, h - 7},     {0, h - 9},
      {0, 8},         {1, 7},         {1, 6},         {6, 1},         {7, 1},
  };
}

// The same stepped cuts, but with the right-hand corners mirrored from the
// left-hand ones so that the first frame is symmetric; the last vertex
// repeats the first and closes the outline explicitly.
std::vector<SkinPoint> SkinStartOutline() {
  return {
      // top edge and top-right corner (mirror of the top-left one)
      {8, 0}, {392, 0}, {393, 1}, {394, 1}, {399, 6}, {399, 7}, {400, 8},
      // right edge and bottom-right corner (mirror of the bottom-left one)
      {400, 236}, {398, 238}, {399, 238}, {394, 243}, {393, 244}, {392, 244}, {391, 245},
      // bottom edge and bottom-left corner
      {9, 245}, {8, 244}, {7, 244}, {6, 243}, {1, 238}, {2, 238}, {0, 236},
      // left edge and top-left corner
      {0, 8}, {1, 7}, {1, 6}, {6, 1}, {7, 1}, {8, 0},
  };
}

}  // namespace quorvane::skin
