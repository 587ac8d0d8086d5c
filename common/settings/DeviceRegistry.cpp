/*
 * Reads and writes the device list through SettingsStore. ListDevices, SelectDevice and
 * RemoveDevice work on the user's Device key. RegisterDevice writes a full entry and mirrors it to
 * the machine hive and, in Media Center mode, to the plug-in's key and folder. ReadDeviceEntry
 * reads another user's current device through HKEY_USERS. DeviceList keeps the rows and current
 * index a dialog shows, passes each change to DeviceRegistry, then marks rows from the returned
 * index.
 */
#include "common/settings/DeviceRegistry.h"


#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/base/Utf16.h"
#include "platform/registry/KeyPath.h"
#include "platform/files/DurableWrite.h"
#include "platform/registry/ValueRules.h"

namespace quorvane {

using platform::KeyAccess;
using platform::RegistryValue;
using platform::Status;

namespace {

constexpr std::string_view kCount = "Count";
constexpr std::string_view kDevice = "Device";

// Joins with a backslash, e.g. "SOFTWARE\Quorvane\Device" and "Box" give
// "SOFTWARE\Quorvane\Device\Box".
std::string JoinKey(std::string_view parent, std::string_view name) {
  std::string path(parent);
  path += '\\';
  path += name;
  return path;
}

// Clamps a stored count above INT_MAX to INT_MAX so that comparing it with an int index cannot
// wrap to a negative number.
int ToIndex(std::uint32_t value) {
  return value > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// The entry's values in the order they are written.
std::vector<platform::NamedValue> EntryValues(const DeviceEntry& entry) {
  return {
      {"BrandName", RegistryValue::String(entry.brandName)},
      {"ModelName", RegistryValue::String(entry.modelName)},
      {"UseDatabase", RegistryValue::Dword(entry.useDatabase)},
      {"ModelFile", RegistryValue::String(entry.modelFile)},
      {"DisplayMode", RegistryValue::Dword(entry.displayMode)},
      {"Digital", RegistryValue::Dword(entry.digital)},
      {"HundredKey", RegistryValue::Dword(entry.hundredKey)},
      {"InputType", RegistryValue::Dword(entry.inputType)},
      {"IntervalSpeed", RegistryValue::Dword(entry.intervalSpeed)},
  };
}

}  // namespace

DeviceRegistry::DeviceRegistry(SettingsStore store, std::string localAppDataDir)
    : store_(std::move(store)), localAppDataDir_(std::move(localAppDataDir)) {}

std::string DeviceRegistry::DefaultLocalAppDataDir() {
  // XDG_DATA_HOME counts only when it is an absolute path. Otherwise HOME plus "/.local/share" is
  // used, and with HOME unset as well the result is "/.local/share".
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

std::string DeviceRegistry::PluginFolder() const { return localAppDataDir_ + "/Velmora Plug-in"; }

std::vector<DeviceRow> DeviceRegistry::ListDevices() const {
  std::vector<DeviceRow> rows;
  const auto count = store_.ReadDword(Hive::CurrentUser, kDeviceKeyPath, kCount);
  // A missing or zero Count gives no rows, whatever subkeys exist.
  if (!count || *count == 0) return rows;
  const auto current = store_.ReadString(Hive::CurrentUser, kDeviceKeyPath, kDevice);
  // One snapshot of the subkeys serves every index; indices past the
  // last subkey have none and are skipped.
  auto key = store_.registry().OpenKey(Hive::CurrentUser, kDeviceKeyPath, KeyAccess::Read);
  if (!key) return rows;
  auto names = key->SubkeyNames();
  if (!names) return rows;
  // E.g. Count 5 with three subkeys gives three rows; Count 2 with three subkeys gives two, and
  // the third subkey is not listed.
  const std::size_t limit = std::min<std::size_t>(*count, names->size());
  for (std::size_t i = 0; i < limit; ++i) {
    const std::string& name = (*names)[i];
    rows.push_back(DeviceRow{static_cast<int>(i), name, current && *current == name});
  }
  return rows;
}

int DeviceRegistry::SelectDevice(int index, int currentIndex) const {
  // Reselecting the current index, or a negative index, writes nothing and returns currentIndex.
  if (index == currentIndex || index < 0) return currentIndex;
  const auto count = store_.ReadDword(Hive::CurrentUser, kDeviceKeyPath, kCount);
  if (!count || *count < 1) return currentIndex;
  const auto name = store_.EnumerateSubkeys(Hive::CurrentUser, kDeviceKeyPath, static_cast<std::uint32_t>(index));
  // An index past the last subkey finds no name and leaves the selection as it was.
  if (!name) return currentIndex;
  store_.WriteString(Hive::CurrentUser, kDeviceKeyPath, kDevice, *name);
  return index;
}

platform::Result<int> DeviceRegistry::RemoveDevice(int index, int currentIndex) const {
  // With no current device or a negative index nothing is removed, and currentIndex comes back as
  // given.
  if (currentIndex < 0 || index < 0) return currentIndex;
  const auto count = store_.ReadDword(Hive::CurrentUser, kDeviceKeyPath, kCount);
  if (!count || *count == 0) return currentIndex;

  int current = currentIndex;
  // Worked cases with Count 3: removing current 2 makes 1 current; removing current 0 keeps 0;
  // removing 0 while 2 is current shifts current to 1. With Count 1, removing current 0 gives -1.
  if (index == current) {
    // Removing the first device keeps index 0, which now names the next one.
    current = index > 0 ? current - 1 : (*count < 2 ? -1 : 0);
  } else if (index < current) {
    --current;
  }

  // The deletion, `Count` and `Device` change together or not at all, so a
  // deletion the store refuses leaves the list as it was.
  auto transaction = store_.registry().BeginTransaction(Hive::CurrentUser, kDeviceKeyPath);
  if (!transaction) return transaction.error();
  auto key = transaction->OpenKey(Hive::CurrentUser, kDeviceKeyPath, KeyAccess::Write);
  if (!key) return key.error();
  auto names = key->SubkeyNames();
  if (!names) return names.error();

  std::uint32_t newCount = *count;
  const auto removed = static_cast<std::size_t>(index);
  // The subkey is deleted only when the index is below Count and has a name; otherwise Count stays
  // and only Device may be rewritten.
  if (index < ToIndex(*count) && removed < names->size()) {
    Status deleted = key->DeleteSubkey((*names)[removed]);
    if (!deleted) {
      return platform::MakeError("cannot remove device " + (*names)[removed] + ": " + deleted.error().message);
    }
    newCount = *count - 1;
    Status counted = key->SetValue(kCount, RegistryValue::Dword(newCount));
    if (!counted) return counted.error();
    // Erasing the name keeps names aligned with the shifted indices, so current picks the device
    // that now sits at its position.
    names->erase(names->begin() + index);
  }

  // With no device left `Device` is not rewritten and keeps the removed name.
  if (current >= 0 && current < ToIndex(newCount) && static_cast<std::size_t>(current) < names->size()) {
    Status named = key->SetValue(kDevice, RegistryValue::String((*names)[static_cast<std::size_t>(current)]));
    if (!named) return named.error();
  }
  Status committed = transaction->Commit();
  if (!committed) return committed.error();
  return current;
}

bool DeviceRegistry::RegisterDevice(const DeviceEntry& entry, bool mediaCenterMode) const {
  const std::string& name = entry.modelName;
  // Refused before anything is written, so no half entry is left behind.
  if (!platform::ValidateKeyName(name)) return false;
  for (const auto& named : EntryValues(entry)) {
    if (!platform::ValidateValueData(named.value)) return false;
  }

  // The plug-in key is created in the machine hive before any value goes into it; no machine-hive
  // write here affects the returned flag.
  if (mediaCenterMode) store_.EnsureKey(Hive::LocalMachine, kPluginDeviceKeyPath);

  std::uint32_t newCount = 1;
  // Without a readable Count the new count is 1, whatever subkeys are already present.
  if (store_.ReadDword(Hive::CurrentUser, kDeviceKeyPath, kCount)) {
    std::vector<std::string> names;
    if (auto key = store_.registry().OpenKey(Hive::CurrentUser, kDeviceKeyPath, KeyAccess::Read)) {
      if (auto found = key->SubkeyNames()) names = std::move(*found);
    }
    bool known = false;
    for (const auto& existing : names) known = known || platform::EqualsIgnoringCase(existing, name);
    // E.g. with subkeys "Box" and "Tv", registering "box" gives 2 and reuses that entry, while
    // registering "Radio" gives 3.
    newCount = static_cast<std::uint32_t>(known ? names.size() : names.size() + 1);
  }

  // Later steps are written as `step && ok`, so each write always runs and an earlier failure
  // still stays in ok.
  bool ok = store_.WriteDword(Hive::CurrentUser, kDeviceKeyPath, kCount, newCount);
  if (mediaCenterMode) store_.WriteDword(Hive::LocalMachine, kPluginDeviceKeyPath, kCount, newCount);
  ok = store_.WriteString(Hive::CurrentUser, kDeviceKeyPath, kDevice, name) && ok;
  if (mediaCenterMode) {
    store_.WriteString(Hive::LocalMachine, kPluginDeviceKeyPath, kDevice, name);
    CopyForPlugin(localAppDataDir_ + "/Quorvane/BoxInfo.xml");
  }

  ok = store_.EnsureKey(Hive::CurrentUser, kDeviceKeyPath) && ok;
  const std::string userKey = JoinKey(kDeviceKeyPath, name);
  const std::string pluginKey = JoinKey(kPluginDeviceKeyPath, name);
  const auto& registry = store_.registry();
  for (const auto& [valueName, value] : EntryValues(entry)) {
    // Only the user's key counts toward ok; plug-in values are written without checking.
    ok = registry.SetValue(Hive::CurrentUser, userKey, valueName, value).ok() && ok;
    if (!mediaCenterMode) continue;
    if (valueName == "ModelFile") {
      // The plug-in reads its own copy of the key file.
      const std::string copy = entry.modelFile.empty() ? std::string() : CopyForPlugin(entry.modelFile);
      (void)registry.SetValue(Hive::LocalMachine, pluginKey, valueName, RegistryValue::String(copy));
    } else {
      (void)registry.SetValue(Hive::LocalMachine, pluginKey, valueName, value);
    }
  }

  WriteMachineMirror(entry, newCount);

  if (mediaCenterMode) {
    store_.WriteDword(Hive::LocalMachine, kDeviceKeyPath, "IRLLock", 0);
    store_.WriteDword(Hive::LocalMachine, kPluginDeviceKeyPath, "IRLLock", 0);
  }
  return ok;
}

void DeviceRegistry::WriteMachineMirror(const DeviceEntry& entry, std::uint32_t count) const {
  const auto& registry = store_.registry();
  auto key = registry.OpenKey(Hive::LocalMachine, kDeviceKeyPath, KeyAccess::Write);
  // The machine Device key is created only when the Quorvane key already exists in the machine
  // hive; otherwise an existing key must open for writing.
  if (!key && registry.OpenKey(Hive::LocalMachine, kQuorvaneKeyPath, KeyAccess::Read)) {
    key = registry.CreateKey(Hive::LocalMachine, kDeviceKeyPath);
  }
  // Without write access to the machine hive nothing is mirrored.
  if (!key) return;
  (void)key->SetValue(kCount, RegistryValue::Dword(count));
  (void)key->SetValue(kDevice, RegistryValue::String(entry.modelName));
  auto device = key->CreateSubkey(entry.modelName);
  if (!device) return;
  for (const auto& [valueName, value] : EntryValues(entry)) (void)device->SetValue(valueName, value);
}

std::string DeviceRegistry::CopyForPlugin(const std::string& file) const {
  namespace fs = std::filesystem;
  // Only the file name is kept, e.g. "/data/keys/box.key" lands as "<plug-in folder>/box.key", so
  // files with the same name share one target.
  const fs::path target = fs::path(PluginFolder()) / fs::path(file).filename();
  // Copy failures are not reported: the plug-in then finds no file there.
  std::error_code ignored;
  fs::create_directories(PluginFolder(), ignored);
  constexpr std::size_t kMaxKeyFileBytes = 1024 * 1024;
  (void)platform::files::CopyFileDurably(file, target.string(), kMaxKeyFileBytes);
  return target.string();
}

CurrentDevice DeviceRegistry::ReadDeviceEntry(std::string_view userSid) const {
  CurrentDevice result;
  // The SID comes first: "<sid>\SOFTWARE\Quorvane\Device" below HKEY_USERS.
  const std::string deviceKey = JoinKey(userSid, kDeviceKeyPath);
  const auto name = store_.ReadString(Hive::Users, deviceKey, kDevice);
  // An absent or empty Device gives NoDevice with an empty name.
  if (!name || name->empty()) return result;
  result.name = *name;
  const std::string modelKey = JoinKey(deviceKey, *name);
  const auto brand = store_.ReadString(Hive::Users, modelKey, "BrandName");
  // An empty BrandName counts as missing, so the result is NotLearned with only the name set.
  if (!brand || brand->empty()) {
    result.state = CurrentDeviceState::NotLearned;
    return result;
  }
  result.state = CurrentDeviceState::Found;
  DeviceEntry& entry = result.entry;
  entry.brandName = *brand;
  // String values absent from the key come back empty, and UseDatabase as 0.
  entry.modelName = store_.ReadString(Hive::Users, modelKey, "ModelName").value_or("");
  entry.modelFile = store_.ReadString(Hive::Users, modelKey, "ModelFile").value_or("");
  entry.useDatabase = store_.ReadDword(Hive::Users, modelKey, "UseDatabase").value_or(0);
  // The numbers pass through one variable, so a missing one repeats the
  // number read before it.
  std::uint32_t number = 0;
  // This array's order, not the write order, decides which value a missing one copies. E.g.
  // DisplayMode 3 with no Digital gives Digital 3, and a missing HundredKey takes InputType's
  // value.
  const std::pair<std::string_view, std::uint32_t*> numbers[] = {
      {"DisplayMode", &entry.displayMode},     {"Digital", &entry.digital},
      {"InputType", &entry.inputType},         {"HundredKey", &entry.hundredKey},
      {"IntervalSpeed", &entry.intervalSpeed},
  };
  for (const auto& [valueName, field] : numbers) {
    if (const auto value = store_.ReadDword(Hive::Users, modelKey, valueName)) number = *value;
    *field = number;
  }
  return result;
}

void DeviceList::Fill() {
  rows_ = registry_.ListDevices();
  current_ = -1;
  for (const auto& row : rows_) {
    if (row.current) current_ = row.index;
  }
}

void DeviceList::SelectDevice(int index) {
  // The registry returns current_ when nothing was selected, and then the rows keep their marks.
  const int selected = registry_.SelectDevice(index, current_);
  if (selected == current_) return;
  current_ = selected;
  MarkCurrent();
}

int DeviceList::RemoveDevice(int index) {
  if (current_ < 0) return current_;
  const auto count = registry_.store().ReadDword(Hive::CurrentUser, kDeviceKeyPath, kCount);
  if (!count || *count == 0) return current_;
  const auto current = registry_.RemoveDevice(index, current_);
  // Nothing was removed: the rows stay as the store still has them.
  if (!current) return current_;
  // The row goes and the rest are renumbered from 0, matching how the store's indices shift after
  // a deletion.
  if (index >= 0 && static_cast<std::size_t>(index) < rows_.size()) rows_.erase(rows_.begin() + index);
  current_ = *current;
  for (std::size_t k = 0; k < rows_.size(); ++k) rows_[k].index = static_cast<int>(k);
  MarkCurrent();
  return current_;
}

void DeviceList::MarkCurrent() {
  // Only the row whose index equals current_ is marked, and none when it is -1.
  for (auto& row : rows_) row.current = row.index == current_;
}

}  // namespace quorvane
