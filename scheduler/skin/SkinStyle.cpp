/*
 * Packs skin colours and looks up control records by id.
 */
#include "scheduler/skin/SkinStyle.h"

#include <algorithm>

namespace quorvane::skin {

SkinColor MakeSkinColor(int red, int green, int blue) {
  // Each component is clamped before shifting, so none can spill into its neighbour.
  const auto byte = [](int v) { return static_cast<SkinColor>(std::clamp(v, 0, 255)); };
  return byte(red) | (byte(green) << 8) | (byte(blue) << 16);
}

const SkinControl* CSkinStyle::Find(int id) const {
  const auto it = std::find_if(controls.begin(), controls.end(), [id](const SkinControl& c) { return c.id == id; });
  return it == controls.end() ? nullptr : &*it;
}

}  // namespace quorvane::skin
