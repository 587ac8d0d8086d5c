/*
 * Turns the raw bytes of an INI file into UTF-8 text. A leading byte-order mark chooses the
 * decoding; without one, valid UTF-8 is kept and anything else is read as code page 1252.
 */
#include "platform/ini/IniEncoding.h"

#include <cstdint>

#include "platform/base/Utf16.h"
#include "platform/files/BoundedRead.h"

namespace quorvane::platform {
namespace {

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Two bytes make one unit, and a trailing odd byte is dropped; the little-endian bytes 41 00
  // give the unit 0x0041.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<std::uint8_t>(bytes[i]);
    const auto b1 = static_cast<std::uint8_t>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  return ToUtf8(units);
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string DecodeIniBytes(std::string_view bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (StartsWith(bytes, "\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    // A file that declares UTF-8 is repaired, not reinterpreted.
    return ToUtf8(ToUtf16(bytes.substr(3)));
  }
  // Bytes without a mark are kept as UTF-8 only if all of them are valid; otherwise each byte is
  // read as code page 1252.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Cp1252ToUtf8(bytes);
}

Result<std::string> ReadIniFileText(const std::string& path, std::size_t maxBytes) {
  Result<std::string> bytes = files::ReadRegularFile(path, maxBytes);
  if (!bytes) return bytes.error();
  return DecodeIniBytes(*bytes);
}

}  // namespace quorvane::platform
