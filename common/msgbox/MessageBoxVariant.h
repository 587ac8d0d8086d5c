#pragma once
// The two programs that carry the skinned message box differ only in their
// control ids and background picture; everything else is shared.

#include <string>
#include <string_view>

namespace quorvane {

enum class MessageBoxVariant {
  DeviceManager,  // Kitroster
  Wizard,         // Keywise
};

struct MessageBoxControls {
  int message;
  int yes;
  int no;
  int ok;
  // The resource number the background bitmap had in the program.
  int backgroundResource;
};

constexpr MessageBoxControls ControlsOf(MessageBoxVariant variant) {
  switch (variant) {
    case MessageBoxVariant::Wizard:
      return {1104, 1102, 1103, 1027, 187};
    case MessageBoxVariant::DeviceManager:
      break;
  }
  return {1004, 1005, 1006, 1007, 130};
}

// The background bitmap drawn over the whole box (605 x 485 pixels):
// <dataFolder>/ui/msgbox-devmanager.bmp or msgbox-wizard.bmp. The picture
// is artwork that may be missing; the view then paints its own background.
std::string MessageBoxBackgroundPath(MessageBoxVariant variant, std::string_view dataFolder);
// The same below the installed data folder.
std::string MessageBoxBackgroundPath(MessageBoxVariant variant);

}  // namespace quorvane
