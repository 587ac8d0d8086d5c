#pragma once
// What a value may hold. Readers take text into buffers of 260 UTF-16 units
// (a Windows path with its terminator) and treat longer text as absent, and
// registration files are UTF-8; so the registry refuses to store text that
// is longer or not valid UTF-8, and every stored value reads back and
// exports unchanged.

#include <cstddef>

#include "platform/base/Result.h"
#include "platform/registry/RegistryValue.h"

namespace quorvane::platform {

// Longest text value, in UTF-16 units, without terminator.
inline constexpr std::size_t kMaxTextUnits = 259;

Status ValidateValueData(const RegistryValue& value);

}  // namespace quorvane::platform
