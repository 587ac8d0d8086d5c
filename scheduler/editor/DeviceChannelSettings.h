#pragma once
// How the current set-top box takes channel numbers, as the editor and the
// programme-guide import shape their channel fields: the current device's
// InputType, Digital and DisplayMode under HKEY_CURRENT_USER
// "SOFTWARE\Quorvane\Device".

#include <cstddef>
#include <string>

#include "common/settings/SettingsStore.h"

namespace quorvane::scheduler {

struct DeviceChannelSettings {
  int inputType = 0;          // 0: channel numbers are zero-padded to majorLength
  std::size_t majorLength = 5;  // characters of the major channel
  int showMinor = 1;          // non-zero: the box shows a minor channel
  // Whether the device key and the current device's key were found; when
  // not, the values are the caller's defaults.
  bool readable = false;

  bool operator==(const DeviceChannelSettings&) const = default;
};

// Characters of the minor channel field.
inline constexpr std::size_t kMinorChannelLength = 3;
// The longest current-device name that is read.
inline constexpr std::size_t kMaxDeviceNameUnits = 255;

// Reads the current device's settings over `defaults`. When the Device key
// or the current device's key cannot be found (no `Device` value, or a
// name without a key), `defaults` come back unchanged. Otherwise InputType
// and DisplayMode replace the defaults when present, and Digital gives the
// major length: 0 or missing 2, 1 three, anything else four.
DeviceChannelSettings ReadDeviceChannelSettings(const SettingsStore& store,
                                                const DeviceChannelSettings& defaults = {});

// A channel number as the box expects it: written plainly when the device
// takes OK after the digits (inputType non-zero), else left-padded with '0'
// to the major length (a number as long as that or longer stays as it is).
std::string FormatMajorChannel(long long number, const DeviceChannelSettings& settings);

}  // namespace quorvane::scheduler
