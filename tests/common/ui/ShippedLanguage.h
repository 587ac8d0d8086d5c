/*
 * Builds a settings store whose machine and user hives live in a fresh temporary folder, and
 * points the machine-wide language path at the source tree's data/lang folder. A LanguageTable
 * built over that store then finds the shipped language files. Use picks the current user's
 * language.
 */
#pragma once
// Temporary hives whose language settings point at the shipped language
// files of the source tree, for views that show translated texts.

#include <cstdlib>
#include <string>
#include <string_view>

#include "common/lang/LanguageKeys.h"
#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "tests/support/TempDir.h"

namespace quorvane::testing {

class ShippedLanguage {
 public:
  ShippedLanguage() : store_(Locations(dir_)), table_(store_) {
    // Without QUORVANE_SOURCE_DIR the folder is taken relative to the working directory, as
    // "./data/lang".
    const char* source = std::getenv("QUORVANE_SOURCE_DIR");
    const std::string folder = std::string(source != nullptr ? source : ".") + "/data/lang";
    ok_ = store_.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath, folder);
  }

  // Returns false when either the constructor's path write or this language write failed.
  bool Use(std::string_view code) {
    return ok_ && store_.WriteString(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage, code);
  }
  const LanguageTable& table() const { return table_; }
  const TempDir& dir() const { return dir_; }

 private:
  static platform::RegistryLocations Locations(const TempDir& dir) {
    platform::RegistryLocations locations;
    locations.machineDir = dir.File("machine");
    locations.userConfigDir = dir.File("config");
    return locations;
  }

  // Declaration order matters: dir_ must exist before store_ is built from its paths, and store_
  // before table_, which is constructed from it.
  TempDir dir_;
  SettingsStore store_;
  LanguageTable table_;
  bool ok_ = false;
};

}  // namespace quorvane::testing
