/*
 * Computes each control's rectangle for a client size from its fix. Offsets are the difference
 * between that size and the style's design size.
 */
#include "scheduler/skin/SkinPlacement.h"

#include <algorithm>

namespace quorvane::skin {
namespace {

// Example: with design 400x245 and client 500x300, dx is 100 and dy is 55. Fix 1 moves x 350 to
// 450, fix 4 grows w 200 to 300, and an unknown fix puts the control at 0,0.
SkinPlacement Place(const SkinControl& c, int dx, int dy) {
  SkinPlacement p{c.id, {c.x, c.y, c.w, c.h}, false};
  switch (c.fix) {
    case kFixKeep:
      break;
    case kFixRight:
      p.rect.x += dx;
      break;
    case kFixBottom:
      p.rect.y += dy;
      break;
    case kFixRightBottom:
      p.rect.x += dx;
      p.rect.y += dy;
      break;
    case kFixGrow:
      p.rect.w = std::max(0, c.w + dx);
      p.rect.h = std::max(0, c.h + dy);
      p.resize = true;
      break;
    default:
      p.rect.x = 0;
      p.rect.y = 0;
      break;
  }
  return p;
}

}  // namespace

std::vector<SkinPlacement> PlaceSkinControls(const CSkinStyle& style, int width, int height, SkinPlacing when) {
  std::vector<SkinPlacement> out;
  out.reserve(style.controls.size());
  for (const SkinControl& c : style.controls) {
    if (c.fix == kFixNever) continue;
    if (when == SkinPlacing::Start) {
      out.push_back({c.id, {c.x, c.y, c.w, c.h}, true});
    } else {
      out.push_back(Place(c, width - style.minwidth, height - style.minheight));
    }
  }
  return out;
}

}  // namespace quorvane::skin
