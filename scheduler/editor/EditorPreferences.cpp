/*
 * Reads and writes the editor's remembered video source and recording folder in the per-user
 * settings store. When nothing usable is stored, it falls back to source 1 and to the user's
 * documents folder.
 */
#include "scheduler/editor/EditorPreferences.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/debug/DebugOutput.h"
#include "platform/paths/UserFolders.h"

namespace quorvane::scheduler {
namespace {

std::string DocumentsFolderCreated() {
  auto folder = platform::DocumentsFolder();
  if (!folder) {
    platform::DebugOutput("editor: no documents folder: " + folder.error().message);
    return {};
  }
  // An already existing folder is not an error; any other mkdir failure is logged, but the path is
  // still returned.
  if (::mkdir(folder->c_str(), 0777) != 0 && errno != EEXIST) {
    platform::DebugOutput("editor: cannot create the documents folder " + *folder);
  }
  return *folder;
}

}  // namespace

int EditorPreferences::DefaultInputSource() const {
  const auto value = store_.ReadDword(Hive::CurrentUser, kScheduleMonitorKey, kDefaultInputSource);
  // A stored 0 reads as 1, the same as a missing value.
  return !value || *value == 0 ? 1 : static_cast<int>(*value);
}

std::string EditorPreferences::DefaultSavePath() const {
  auto value = store_.ReadString(Hive::CurrentUser, kScheduleMonitorKey, kDefaultSavePath);
  if (value && !value->empty()) return std::move(*value);
  return DocumentsFolderCreated();
}

bool EditorPreferences::WriteInputSource(int source) const {
  return store_.WriteDword(Hive::CurrentUser, kScheduleMonitorKey, kDefaultInputSource,
                           static_cast<std::uint32_t>(source));
}

bool EditorPreferences::WriteSavePath(std::string_view folder) const {
  // Reports success without writing, so an empty choice leaves the stored folder in place.
  if (folder.empty()) return true;
  return store_.WriteString(Hive::CurrentUser, kScheduleMonitorKey, kDefaultSavePath, folder);
}

}  // namespace quorvane::scheduler
