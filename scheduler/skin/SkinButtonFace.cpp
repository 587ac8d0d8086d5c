/*
 * Decides faces and tooltips for skinned buttons from plain flags. FacesOf turns a record's bitmap
 * paths into the availability flags that ChooseSkinButtonFace checks.
 */
#include "scheduler/skin/SkinButtonFace.h"

namespace quorvane::skin {

SkinFaceSet FacesOf(const SkinControl& control) {
  return {!control.up.empty(), !control.down.empty(), !control.focus.empty(), !control.disable.empty()};
}

// Each reason can only replace Up with its own face, and a face other than Up is returned without
// checking for up. Example: Select while pressed with no down face stays Up, and becomes None if
// up is missing too.
SkinFace ChooseSkinButtonFace(SkinRedraw reason, bool pressed, bool focused, bool enabled, SkinFaceSet available) {
  SkinFace face = SkinFace::Up;
  switch (reason) {
    case SkinRedraw::Select:
      if (pressed && available.down) face = SkinFace::Down;
      break;
    case SkinRedraw::Focus:
      if (focused && available.focus) face = SkinFace::Focus;
      break;
    case SkinRedraw::Entire:
      if (!enabled && available.disable) face = SkinFace::Disable;
      break;
  }
  if (face == SkinFace::Up && !available.up) return SkinFace::None;
  return face;
}

std::string SkinButtonTooltipKey(const SkinControl& control) {
  return control.type == "button" ? control.tooltip : std::string();
}

std::string SkinButtonTooltip(const SkinControl& control, const LanguageTable& language) {
  const std::string key = SkinButtonTooltipKey(control);
  return key.empty() ? std::string() : language.LookupOrKey("LAB", key);
}

// Disabled outranks pressed: a disabled button without a disabled bitmap shows Normal even while
// held down.
BmpButtonFace ChooseBmpButtonFace(bool pressed, bool focused, bool hovered, bool enabled, BmpButtonFaceSet available) {
  if (!enabled) return available.disabled ? BmpButtonFace::Disabled : BmpButtonFace::Normal;
  if (pressed && available.pressed) return BmpButtonFace::Pressed;
  if ((focused || hovered) && available.focused) return BmpButtonFace::Focused;
  return BmpButtonFace::Normal;
}

}  // namespace quorvane::skin
