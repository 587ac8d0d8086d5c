#include "common/msgbox/MessageBoxVariant.h"

#include "platform/paths/InstallFolders.h"
#include "platform/paths/PathJoin.h"

namespace quorvane {

std::string MessageBoxBackgroundPath(MessageBoxVariant variant, std::string_view dataFolder) {
  const std::string_view file =
      variant == MessageBoxVariant::Wizard ? "ui/msgbox-wizard.bmp" : "ui/msgbox-devmanager.bmp";
  return platform::JoinPath(dataFolder, file);
}

std::string MessageBoxBackgroundPath(MessageBoxVariant variant) {
  return MessageBoxBackgroundPath(variant, platform::InstalledDataFolder());
}

}  // namespace quorvane
