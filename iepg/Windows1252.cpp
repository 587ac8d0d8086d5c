#include "iepg/Windows1252.h"

#include <cstdint>

#include "platform/base/Utf16.h"

namespace quorvane::iepg {

namespace {

// The characters of the bytes 0x80 ... 0x9F; every other byte is the
// Unicode character of the same number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool LooksLikeUtf16(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  const auto b0 = static_cast<std::uint8_t>(bytes[0]);
  const auto b1 = static_cast<std::uint8_t>(bytes[1]);
  return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF) || b0 == 0 || b1 == 0;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsAsciiIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The encoding named in the XML declaration; empty when there is none.
std::string_view DeclaredEncoding(std::string_view bytes) {
  if (bytes.substr(0, 5) != "<?xml") return {};
  const std::size_t end = bytes.find("?>");
  const std::string_view declaration = bytes.substr(0, end);
  const std::size_t name = declaration.find("encoding");
  if (name == std::string_view::npos) return {};
  std::size_t i = name + 8;
  while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t' || declaration[i] == '\r' ||
                                    declaration[i] == '\n' || declaration[i] == '=')) {
    ++i;
  }
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
  const std::size_t close = declaration.find(declaration[i], i + 1);
  if (close == std::string_view::npos) return {};
  return declaration.substr(i + 1, close - i - 1);
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    units += b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
  }
  return platform::ToUtf8(units);
}

std::string XmlSourceAsUtf8(std::string_view bytes) {
  if (LooksLikeUtf16(bytes) || platform::IsValidUtf8(bytes)) return std::string(bytes);
  // A UTF-8 byte-order mark before text that is not UTF-8 would otherwise
  // become three characters in front of the declaration.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const std::string_view declared = DeclaredEncoding(bytes);
  if (!declared.empty() && !EqualsAsciiIgnoringCase(declared, "UTF-8") && !EqualsAsciiIgnoringCase(declared, "UTF8")) {
    return std::string(bytes);
  }
  return Windows1252ToUtf8(bytes);
}

}  // namespace quorvane::iepg
