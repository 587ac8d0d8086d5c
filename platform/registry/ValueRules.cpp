#include "platform/registry/ValueRules.h"

#include <string>

#include "platform/base/Utf16.h"

namespace quorvane::platform {

Status ValidateValueData(const RegistryValue& value) {
  if (value.type != ValueType::String) return Status::Ok();
  if (!IsValidUtf8(value.text)) return MakeError("the text is not valid UTF-8");
  const std::size_t units = Utf16Length(value.text);
  if (units > kMaxTextUnits) {
    return MakeError("text of " + std::to_string(units) + " UTF-16 units is longer than the " +
                     std::to_string(kMaxTextUnits) + " a reader's buffer holds");
  }
  return Status::Ok();
}

}  // namespace quorvane::platform
