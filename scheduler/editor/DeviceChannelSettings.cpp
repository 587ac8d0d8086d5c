/*
 * Reads the current device's channel-entry settings from the per-user store, returning the
 * caller's defaults at each lookup that fails. Also formats a major channel number, zero-padding
 * it when the device expects fixed-length input.
 */
#include "scheduler/editor/DeviceChannelSettings.h"

#include "common/settings/DeviceRegistry.h"
#include "platform/base/Utf16.h"

namespace quorvane::scheduler {

DeviceChannelSettings ReadDeviceChannelSettings(const SettingsStore& store, const DeviceChannelSettings& defaults) {
  if (!store.KeyExists(Hive::CurrentUser, kDeviceKeyPath)) return defaults;
  const auto name = store.ReadString(Hive::CurrentUser, kDeviceKeyPath, "Device");
  // Without a name there is no device key to open, only the list's own.
  if (!name || name->empty() || platform::Utf16Length(*name) > kMaxDeviceNameUnits) return defaults;
  const std::string deviceKey = std::string(kDeviceKeyPath) + "\\" + *name;
  if (!store.KeyExists(Hive::CurrentUser, deviceKey)) return defaults;

  DeviceChannelSettings settings = defaults;
  settings.readable = true;
  if (const auto inputType = store.ReadDword(Hive::CurrentUser, deviceKey, "InputType")) {
    settings.inputType = static_cast<int>(*inputType);
  }
  const auto digital = store.ReadDword(Hive::CurrentUser, deviceKey, "Digital");
  // Digital 1 gives 3 characters and 7 gives 4; a missing value gives 2, not the default 5.
  settings.majorLength = !digital || *digital == 0 ? 2 : *digital == 1 ? 3 : 4;
  if (const auto displayMode = store.ReadDword(Hive::CurrentUser, deviceKey, "DisplayMode")) {
    settings.showMinor = static_cast<int>(*displayMode);
  }
  return settings;
}

std::string FormatMajorChannel(long long number, const DeviceChannelSettings& settings) {
  std::string text = std::to_string(number);
  // Number 7 with majorLength 3 becomes "007"; with inputType 1 it stays "7".
  if (settings.inputType == 0 && text.size() < settings.majorLength) {
    text.insert(0, settings.majorLength - text.size(), '0');
  }
  return text;
}

}  // namespace quorvane::scheduler
