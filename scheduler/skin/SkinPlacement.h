#pragma once
// Where the skin's controls go for a client size. At start every control
// takes its design rectangle; on a size change each follows the window's
// edges as its `fix` says.

#include <vector>

#include "scheduler/skin/SkinStyle.h"

namespace quorvane::skin {

enum class SkinPlacing {
  Start,   // the window's first layout, at the design size
  Resize,  // after the window took a new client size
};

struct SkinPlacement {
  int id = 0;
  // Where the control goes. Unless `resize` is set only the position
  // applies and the control keeps its current size (w and h then hold the
  // design size).
  SkinRect rect;
  bool resize = false;
  bool operator==(const SkinPlacement&) const = default;
};

// One entry per record that is placed, in record order. Records with fix
// -1 are never placed, not even at start. A width or height that would
// turn negative for fix 4 becomes 0.
std::vector<SkinPlacement> PlaceSkinControls(const CSkinStyle& style, int width, int height, SkinPlacing when);

}  // namespace quorvane::skin
