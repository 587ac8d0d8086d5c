/*
 * Prepares downloaded XML bytes for a UTF-8 parser. XmlSourceAsUtf8 passes bytes through unchanged
 * when they look like UTF-16 or are already valid UTF-8. Otherwise it strips a UTF-8 byte-order
 * mark and reads the encoding from the XML declaration. It converts from Windows-1252 only when no
 * encoding, or a UTF-8 one, is declared.
 */
#include "iepg/Windows1252.h"

#include <cstdint>

#include "platform/base/Utf16.h"

namespace quorvane::iepg {

namespace {

bool LooksLikeUtf16(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  const auto b0 = static_cast<std::uint8_t>(bytes[0]);
  const auto b1 = static_cast<std::uint8_t>(bytes[1]);
  // A byte-order mark in either order, or a zero in either of the first two bytes, as ASCII text
  // in UTF-16 has (for example "<" followed by 0, or 0 followed by "<").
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
  // Without "?>", find gives npos and substr keeps the whole rest, so the search for "encoding"
  // can run past the declaration into the document.
  const std::size_t end = bytes.find("?>");
  const std::string_view declaration = bytes.substr(0, end);
  const std::size_t name = declaration.find("encoding");
  if (name == std::string_view::npos) return {};
  std::size_t i = name + 8;
  // Skips blanks and '=' in any order after the name, so encoding = "UTF-8" with spaces still
  // reaches the opening quote.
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

std::string Windows1252ToUtf8(std::string_view bytes) { return platform::Cp1252ToUtf8(bytes); }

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
