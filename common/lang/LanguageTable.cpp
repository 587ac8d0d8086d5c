/*
 * Looks up user-interface texts in an INI-style language file chosen through settings. The folder
 * comes from the machine scheduler key, defaulting to the installed data "lang" folder, and the
 * language code comes from the user key. The file path is the folder plus the code plus ".lng".
 * Every lookup re-resolves that path and reads the file again. Texts are cut to kMaxTextUnits
 * UTF-16 units.
 */
#include "common/lang/LanguageTable.h"

#include <optional>

#include "common/base/Utf16Cut.h"
#include "common/lang/LanguageCodes.h"
#include "common/lang/LanguageKeyTable.h"
#include "common/lang/LanguageKeys.h"
#include "platform/ini/IniReader.h"
#include "platform/paths/InstallFolders.h"
#include "platform/paths/PathJoin.h"

namespace quorvane {
namespace {

std::optional<std::string> ReadEntry(const std::string& file, std::string_view section, std::string_view key) {
  auto text = platform::ReadIniString(file, section, key);
  if (!text) return std::nullopt;
  return CutToUtf16Units(std::move(*text), LanguageTable::kMaxTextUnits);
}

}  // namespace

std::string DefaultLanguageFolder() { return platform::JoinPath(platform::InstalledDataFolder(), "lang"); }

std::string LanguageTable::LanguageFolder() const {
  // The trailing separator lets LanguageFilePathFor append the code directly; a folder ".../lang"
  // and code kDefaultLanguageCode give ".../lang/" + code + ".lng".
  return platform::WithTrailingSeparator(
      store_.ReadStringWithDefault(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath,
                                   DefaultLanguageFolder()));
}

std::string LanguageTable::LanguageCode() const {
  return store_.ReadStringWithDefault(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage,
                                      kDefaultLanguageCode);
}

std::string LanguageTable::LanguageFilePath() const { return LanguageFilePathFor(LanguageCode()); }

std::string LanguageTable::LanguageFilePathFor(std::string_view code) const {
  std::string path = LanguageFolder();
  path += code;
  path += ".lng";
  return path;
}

std::string LanguageTable::Lookup(std::string_view section, std::string_view key,
                                  std::string_view defaultText) const {
  auto text = ReadEntry(LanguageFilePath(), section, key);
  // An entry that is present but empty returns an empty string here, unlike LookupOrKey.
  return text ? std::move(*text) : std::string(defaultText);
}

std::string LanguageTable::LookupOrKey(std::string_view section, std::string_view key) const {
  auto text = ReadEntry(LanguageFilePath(), section, key);
  // A missing or empty entry yields the key name itself.
  return text && !text->empty() ? std::move(*text) : std::string(key);
}

std::string LanguageTable::Text(std::string_view section, std::string_view key) const {
  const LanguageKeyEntry* entry = FindLanguageKey(section, key);
  // The fallback order is the file's text, then the compiled English text from kLanguageKeyTable,
  // then the key name for keys the table does not list.
  return Lookup(section, key, entry ? entry->english : key);
}

}  // namespace quorvane
