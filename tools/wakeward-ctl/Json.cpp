/*
 * Builds JSON text by hand for the tool's --json output. JsonString quotes text and escapes what
 * JSON forbids, and JsonObject collects "key":value members in body_ through chained Add calls,
 * each member going through Key for its comma and quoted name.
 */
#include "tools/wakeward-ctl/Json.h"

#include <cstdio>

#include "platform/base/Utf16.h"

namespace quorvane::ctl {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  // The loop relies on DecodeUtf8 moving i past the bytes it read, so text[start, i) holds one
  // character's original bytes.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    char32_t cp = 0;
    // JSON is UTF-8: a byte that is not part of a character (an argument in
    // another encoding) becomes U+FFFD.
    if (!platform::DecodeUtf8(text, i, cp)) {
      out += "\\ufffd";
      continue;
    }
    switch (cp) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\t':
        out += "\\t";
        break;
      default:
        if (cp < 0x20 || cp == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(cp));
          out += escaped;
        } else {
          out.append(text.substr(start, i - start));
        }
    }
  }
  return out + "\"";
}

// body_ holds the members without braces; a comma goes before each key but the first, and
// duplicate keys are not checked.
void JsonObject::Key(std::string_view key) {
  if (!body_.empty()) body_ += ",";
  body_ += JsonString(key) + ":";
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view text) {
  Key(key);
  body_ += JsonString(text);
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::int64_t number) {
  Key(key);
  body_ += std::to_string(number);
  return *this;
}

// A string literal converts to bool before string_view, so text must be passed as std::string_view
// or std::string to reach the text overload.
JsonObject& JsonObject::Add(std::string_view key, bool flag) {
  Key(key);
  body_ += flag ? "true" : "false";
  return *this;
}

// json is appended unescaped and unchecked, so it must already be valid JSON.
JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
  Key(key);
  body_ += json;
  return *this;
}

}  // namespace quorvane::ctl
