#pragma once
// Which bitmap a skinned button shows, and the tooltip of a skin button.
//
// Skin buttons (control records of the list window) are redrawn for a
// reason, as owner-drawn buttons are: a press or release (Select), a focus
// change (Focus) or everything else (Entire); each reason looks at one
// state only. Bitmap buttons (BmpButton) look at all their states at once.

#include <cstdint>
#include <string>

#include "common/lang/LanguageTable.h"
#include "scheduler/skin/SkinStyle.h"

namespace quorvane::skin {

enum class SkinRedraw { Entire, Select, Focus };
enum class SkinFace { None, Up, Down, Focus, Disable };

struct SkinFaceSet {
  bool up = false;
  bool down = false;
  bool focus = false;
  bool disable = false;
};

// The faces a record names whose files were found.
SkinFaceSet FacesOf(const SkinControl& control);

// Select: down while pressed (when there is one); Focus: focus while
// focused (when there is one); Entire: disable while disabled (when there
// is one); up otherwise, and nothing when up is missing too.
SkinFace ChooseSkinButtonFace(SkinRedraw reason, bool pressed, bool focused, bool enabled, SkinFaceSet available);

// The LAB key of a record's tooltip: only records of type "button" with a
// tooltip have one; empty otherwise.
std::string SkinButtonTooltipKey(const SkinControl& control);
// That key's text in section LAB, the key itself when the language file
// lacks it; empty without a key.
std::string SkinButtonTooltip(const SkinControl& control, const LanguageTable& language);

enum class BmpButtonFace { Normal, Pressed, Focused, Disabled };

struct BmpButtonFaceSet {
  bool pressed = false;
  bool focused = false;
  bool disabled = false;
};

// A disabled button shows its disabled bitmap; otherwise pressed beats
// focused, and hovering shows the focused bitmap as focus does. A missing
// bitmap falls back to the normal one.
BmpButtonFace ChooseBmpButtonFace(bool pressed, bool focused, bool hovered, bool enabled, BmpButtonFaceSet available);

// What a bitmap button posts to its parent (wParam = the button's id).
inline constexpr std::uint32_t kBmpBtnLButtonDown = 0x0624;
inline constexpr std::uint32_t kBmpBtnLButtonUp = 0x0625;
inline constexpr std::uint32_t kBmpBtnMouseHover = 0x0626;
inline constexpr std::uint32_t kBmpBtnMouseLeave = 0x0627;

}  // namespace quorvane::skin
