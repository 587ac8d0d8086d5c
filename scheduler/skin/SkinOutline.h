#pragma once
// The outline the frameless list window is clipped to: a rectangle whose
// corners are cut in small steps. The polygon is filled with the winding
// rule; the views turn it into the window mask.

#include <vector>

#include "scheduler/skin/SkinStyle.h"

namespace quorvane::skin {

// The outline for a client area of width x height (25 vertices).
std::vector<SkinPoint> SkinOutline(int width, int height);

// The outline used at start, before the window has its final size: 27
// vertices for the 400 x 245 design size.
std::vector<SkinPoint> SkinStartOutline();

inline constexpr int kSkinStartWidth = 400;
inline constexpr int kSkinStartHeight = 245;

}  // namespace quorvane::skin
