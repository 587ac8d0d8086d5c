/*
 * Locates and prepares the folders that hold the key database. The per-user, machine-wide and
 * plugin machine-wide folders come from the settings store's database-path value, and an empty
 * value counts as unset. EnsureUserDatabaseFolder returns the recorded user folder, or else
 * creates one under local app data (or documents), records it, and seeds its catalogue from the
 * machine folder. SyncPluginFolder mirrors the user folder's regular files into the plugin folder;
 * when the user has no catalogue yet, it seeds both from the plugin's machine folder. Copies go
 * through the durable writer with a size cap, and copy failures are ignored.
 */
#include "common/keydb/DatabaseFolders.h"

#include <filesystem>
#include <system_error>

#include "common/keydb/Catalogue.h"
#include "common/settings/DeviceRegistry.h"
#include "platform/files/DurableWrite.h"
#include "platform/paths/PathJoin.h"
#include "platform/paths/UserFolders.h"

namespace quorvane::keydb {
namespace {

namespace fs = std::filesystem;

// A present but empty string becomes nullopt, so a blank setting reads the same as a missing one.
std::optional<std::string> NonEmpty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

// A failed lookup and an empty folder path both give nullopt.
std::optional<std::string> FromResult(const platform::Result<std::string>& folder) {
  if (!folder || folder->empty()) return std::nullopt;
  return *folder;
}

// Errors from create_directories are dropped. The result depends only on whether a directory
// stands at the path afterwards, so a folder that already exists counts as success.
bool MakeFolder(const std::string& folder) {
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return fs::is_directory(folder, ignored);
}

// Key files and catalogues are small; anything larger is no database file.
constexpr std::size_t kMaxCopiedBytes = 16 * 1024 * 1024;

// The writer's last argument is true only for skip_existing; overwrite_existing and every other
// option pass false.
void CopyIgnoringFailure(const fs::path& from, const fs::path& to, fs::copy_options options) {
  (void)platform::files::CopyFileDurably(from.string(), to.string(), kMaxCopiedBytes,
                                         options == fs::copy_options::skip_existing);
}

}  // namespace

UserFolders UserFolders::FromEnvironment() {
  return UserFolders{FromResult(platform::LocalAppDataFolder()), FromResult(platform::DocumentsFolder())};
}

std::optional<std::string> UserDatabaseFolder(const SettingsStore& store) {
  return NonEmpty(store.ReadString(Hive::CurrentUser, kQuorvaneKeyPath, kDbPathValue));
}

std::optional<std::string> MachineDatabaseFolder(const SettingsStore& store) {
  return NonEmpty(store.ReadString(Hive::LocalMachine, kQuorvaneKeyPath, kDbPathValue));
}

std::optional<std::string> PluginMachineDatabaseFolder(const SettingsStore& store) {
  return NonEmpty(store.ReadString(Hive::LocalMachine, kPluginKeyPath, kDbPathValue));
}

std::string DatabaseFolder(const SettingsStore& store) {
  // Unlike the helpers above, this does not pass the value through NonEmpty, so an empty string
  // comes back as is.
  return store.ReadStringUserFirst(kQuorvaneKeyPath, kDbPathValue, "");
}

std::string CataloguePath(std::string_view folder) { return platform::JoinPath(folder, kCatalogueFileName); }

std::string KeyFilePath(std::string_view folder, std::string_view fileName) {
  return platform::JoinPath(folder, fileName);
}

std::string EnsureUserDatabaseFolder(const SettingsStore& store, const UserFolders& folders) {
  // A recorded folder is returned without checking that it still exists on disk.
  if (auto existing = UserDatabaseFolder(store)) return *existing;

  std::string base;
  // Documents is used without being created, and only when local app data is unset or cannot be
  // made.
  if (folders.localAppData && MakeFolder(*folders.localAppData)) {
    base = *folders.localAppData;
  } else if (folders.documents) {
    base = *folders.documents;
  }
  // An empty result means no folder is available, and nothing is written to the settings.
  if (base.empty()) return {};
  const std::string folder = platform::JoinPath(base, kUserDatabaseFolderName);
  // A `DBPath` naming a folder that does not exist would stay for good and
  // make every later save fail; without the folder nothing is recorded and
  // the next run tries again.
  if (!MakeFolder(folder)) return {};
  (void)store.WriteString(Hive::CurrentUser, kQuorvaneKeyPath, kDbPathValue, folder);
  // Seeding uses skip_existing, so a catalogue already in the user folder is kept.
  if (auto machine = MachineDatabaseFolder(store)) {
    CopyIgnoringFailure(CataloguePath(*machine), CataloguePath(folder), fs::copy_options::skip_existing);
  }
  return folder;
}

void SyncPluginFolder(const SettingsStore& store, const UserFolders& folders) {
  // Plugin sync needs local app data; the documents fallback used for the user folder plays no
  // part here.
  if (!folders.localAppData || !MakeFolder(*folders.localAppData)) return;
  const fs::path localAppData(*folders.localAppData);
  const fs::path pluginFolder = localAppData / kPluginFolderName;
  const fs::path userFolder = localAppData / kUserDatabaseFolderName;
  const fs::path userCatalogue = userFolder / kCatalogueFileName;
  std::error_code error;
  fs::create_directories(pluginFolder, error);

  // When the user catalogue exists, each regular file of the user folder overwrites its namesake
  // in the plugin folder. Subfolders are skipped, and an iteration error ends the loop.
  if (fs::exists(userCatalogue, error)) {
    for (fs::directory_iterator it(userFolder, error), end; !error && it != end; it.increment(error)) {
      std::error_code ignored;
      if (!it->is_regular_file(ignored)) continue;
      CopyIgnoringFailure(it->path(), pluginFolder / it->path().filename(), fs::copy_options::overwrite_existing);
    }
    return;
  }
  // With no user catalogue, the plugin machine catalogue overwrites the catalogue in both the user
  // folder and the plugin folder.
  if (auto machine = PluginMachineDatabaseFolder(store)) {
    const fs::path source = CataloguePath(*machine);
    CopyIgnoringFailure(source, userCatalogue, fs::copy_options::overwrite_existing);
    CopyIgnoringFailure(source, pluginFolder / kCatalogueFileName, fs::copy_options::overwrite_existing);
  }
}

}  // namespace quorvane::keydb
