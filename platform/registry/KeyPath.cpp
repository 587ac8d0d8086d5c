#include "platform/registry/KeyPath.h"

#include <string>

#include "platform/base/Utf16.h"

namespace quorvane::platform {
namespace {

// What every stored name must satisfy; `what` is "key name" or "value name".
Status ValidateName(std::string_view name, std::string_view what, std::size_t maxUnits) {
  const std::string label(what);
  if (name.find('\0') != std::string_view::npos) return MakeError(label + " contains a NUL character");
  // A registration file holds one name per line.
  if (name.find_first_of("\r\n") != std::string_view::npos) return MakeError(label + " contains a line break");
  if (!IsValidUtf8(name)) return MakeError(label + " is not valid UTF-8");
  if (Utf16Length(name) > maxUnits) {
    return MakeError(label + " longer than " + std::to_string(maxUnits) + " characters");
  }
  return Status::Ok();
}

}  // namespace

std::vector<std::string_view> SplitKeyPath(std::string_view path) {
  std::vector<std::string_view> names;
  while (!path.empty()) {
    const std::size_t separator = path.find('\\');
    const std::string_view name = path.substr(0, separator);
    if (!name.empty()) names.push_back(name);
    if (separator == std::string_view::npos) break;
    path.remove_prefix(separator + 1);
  }
  return names;
}

Status ValidateKeyName(std::string_view name) {
  if (name.empty()) return MakeError("empty key name");
  if (name.find('\\') != std::string_view::npos) return MakeError("key name contains '\\'");
  return ValidateName(name, "key name", kMaxKeyNameUnits);
}

Status ValidateValueName(std::string_view name) { return ValidateName(name, "value name", kMaxValueNameUnits); }

Status ValidateKeyDepth(std::size_t depth) {
  if (depth > kMaxKeyDepth) return MakeError("key path deeper than " + std::to_string(kMaxKeyDepth) + " levels");
  return Status::Ok();
}

}  // namespace quorvane::platform
