/*
 * Resolves the suite's data folder: a build-time constant that an environment variable can replace
 * at run time.
 */
#include "platform/paths/InstallFolders.h"

#include <cstdlib>

#ifndef QUORVANE_INSTALLED_DATA_FOLDER
#error "QUORVANE_INSTALLED_DATA_FOLDER must name <prefix>/share/quorvane"
#endif

namespace quorvane::platform {

std::string InstalledDataFolder() { return QUORVANE_INSTALLED_DATA_FOLDER; }

std::string ProgramDataFolder() {
  const char* folder = std::getenv("QUORVANE_DATA_DIR");
  // An unset and an empty QUORVANE_DATA_DIR both fall back to the installed folder. Any other
  // value is used as it stands, without checks.
  return folder != nullptr && *folder != '\0' ? std::string(folder) : InstalledDataFolder();
}

}  // namespace quorvane::platform
