/*
 * Builds the message box background's path from the variant's resource number in ControlsOf and
 * the artwork of the program that carries that variant.
 */
#include "common/msgbox/MessageBoxVariant.h"

#include "common/artwork/ArtworkTable.h"
#include "platform/paths/InstallFolders.h"

namespace quorvane {

std::string MessageBoxBackgroundPath(MessageBoxVariant variant, std::string_view dataFolder) {
  const auto program =
      variant == MessageBoxVariant::Wizard ? artwork::ArtworkProgram::Keywise : artwork::ArtworkProgram::Kitroster;
  return artwork::ArtworkPath(program, ControlsOf(variant).backgroundResource, dataFolder);
}

std::string MessageBoxBackgroundPath(MessageBoxVariant variant) {
  return MessageBoxBackgroundPath(variant, platform::InstalledDataFolder());
}

}  // namespace quorvane
