#pragma once
// The dialog template of Kitroster's device manager (template 102) and of
// its about box (template 100): control ids, texts and positions in dialog
// units, and their size in pixels for the template's font.

#include <string_view>

namespace quorvane::devmanager {

struct DialogRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const DialogRect&) const = default;
};

inline constexpr int kDeviceManagerTemplate = 102;
inline constexpr int kAboutTemplate = 100;

inline constexpr int kAddButtonId = 1003;
inline constexpr int kDeviceListId = 1000;
inline constexpr int kEditorId = 1001;
inline constexpr int kCloseButtonId = 2;  // IDCANCEL
inline constexpr int kAboutCommand = 16;  // system menu item

inline constexpr std::string_view kDialogCaption = "Device Manager";
inline constexpr std::string_view kAddButtonText = "+";
inline constexpr std::string_view kCloseButtonText = "Close";
inline constexpr std::string_view kAboutMenuText = "&About Kitroster...";
inline constexpr std::string_view kAboutCaption = "About Kitroster";
inline constexpr std::string_view kAboutText = "Kitroster, Version 1.0";
inline constexpr std::string_view kAboutOkText = "OK";

inline constexpr DialogRect kDialogUnits{0, 0, 320, 200};
inline constexpr DialogRect kAddButtonUnits{10, 9, 22, 14};
inline constexpr DialogRect kDeviceListUnits{7, 27, 295, 139};
inline constexpr DialogRect kEditorUnits{19, 157, 40, 14};
inline constexpr DialogRect kCloseButtonUnits{252, 169, 50, 14};

// Dialog units to pixels as the template's font ("Microsoft Sans Serif" 8,
// 6 x 13 pixel base units) gives them: a quarter of the base width
// horizontally, an eighth of the base height vertically, rounded.
constexpr DialogRect ToPixels(DialogRect units) {
  const auto across = [](int v) { return (v * 6 + 2) / 4; };
  const auto down = [](int v) { return (v * 13 + 4) / 8; };
  return {across(units.x), down(units.y), across(units.width), down(units.height)};
}

}  // namespace quorvane::devmanager
