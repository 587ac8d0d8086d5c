/*
 * Reads and writes registration files. ParseRegFile decodes the bytes to UTF-8 with DecodeFile,
 * walks the text with LineCursor and checks the header. It then turns each section line and value
 * line into a RegFileChange, using ParseData and the platform's key and value rules, and hands
 * every change to the visitor as soon as it is parsed. The open section is the one piece of state
 * carried from line to line, and hex data may pull the following lines into one value. The writers
 * go the other way: FormatRegValue picks quoted text, dword or wrapped hex for each value, and
 * FormatRegFile joins the header and each key's section.
 */
#include "tools/quorvane-reg/RegFile.h"

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/base/Utf16.h"
#include "platform/registry/HiveNames.h"
#include "platform/registry/KeyPath.h"
#include "platform/registry/ValueRules.h"

namespace quorvane::tools {

using platform::Error;
using platform::MakeError;
using platform::NamedValue;
using platform::RegistryValue;
using platform::Result;
using platform::Status;
using platform::ValueType;

namespace {

// After trimming, the first non-blank line must equal one of these two headers; an export always
// writes the first.
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";
// Hex output wraps so that a line plus its trailing continuation backslash stays within this many
// characters.
constexpr std::size_t kLineWidth = 80;

// Strips blanks and tabs from both ends, and also a carriage return from the end, so indented
// lines compare equal to their plain forms.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Strips only leading blanks, so trailing blanks inside a key name's brackets are kept.
std::string_view TrimFront(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// Folds case only for ASCII A to Z, so "HEX(1)" matches "hex" while any other byte, multibyte
// UTF-8 included, must match exactly.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// Gives the value of one hexadecimal digit in either case, or -1 for anything else, which every
// caller treats as a bad digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Error AtLine(int line, std::string_view message) {
  return MakeError("line " + std::to_string(line) + ": " + std::string(message));
}

// Turns the file's bytes into UTF-8 text without byte-order mark.
Result<std::string> DecodeFile(std::string_view content) {
  // UTF-16LE is recognised only by its FF FE byte-order mark; each following pair of bytes is one
  // code unit, low byte first.
  if (content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0xFF &&
      static_cast<unsigned char>(content[1]) == 0xFE) {
    content.remove_prefix(2);
    // An odd count after the mark would leave half a code unit, so the file is refused before any
    // unit is built.
    if (content.size() % 2 != 0) return MakeError("the UTF-16 file ends in the middle of a character");
    std::u16string units;
    units.reserve(content.size() / 2);
    for (std::size_t i = 0; i < content.size(); i += 2) {
      units += static_cast<char16_t>(static_cast<unsigned char>(content[i]) |
                                     (static_cast<unsigned char>(content[i + 1]) << 8));
    }
    return platform::ToUtf8(units);
  }
  // Without the UTF-16 mark the file must be UTF-8. A UTF-8 byte-order mark is dropped first, so
  // it never ends up in the header line.
  if (content.size() >= 3 && content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  if (!platform::IsValidUtf8(content)) return MakeError("the file is not UTF-8 text");
  return std::string(content);
}

// The lines of a text one after the other, without their line ends.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : rest_(text) {}

  // False after the last line.
  bool Next(std::string_view& line) {
    if (done_) return false;
    // Only '\n' ends a line, and a '\r' just before it is dropped, so CRLF and LF files read
    // alike. Text that ends in '\n' gives one final empty line, and empty text gives a single
    // empty line.
    const std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (end == std::string_view::npos) {
      done_ = true;
    } else {
      rest_.remove_prefix(end + 1);
    }
    // Every line that is given out is counted, including blank lines, comments and hex
    // continuation lines, so errors name the physical line.
    ++number_;
    return true;
  }
  // Number of the line Next gave last, from 1. A file within the size
  // bound has fewer lines than an int holds.
  int number() const { return number_; }

 private:
  std::string_view rest_;
  bool done_ = false;
  int number_ = 0;
};

// Reads a quoted string at text[0] == '"'; advances text past the closing quote.
Result<std::string> ReadQuoted(std::string_view& text, int line) {
  std::string out;
  std::size_t i = 1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') break;
    if (c == '\\') {
      if (i + 1 >= text.size()) return AtLine(line, "unfinished escape");
      const char next = text[++i];
      if (next != '\\' && next != '"') return AtLine(line, std::string("unknown escape \\") + next);
      out += next;
    } else {
      out += c;
    }
  }
  // Leaving the loop because the text ran out, not because a quote was found, means the string
  // never closed.
  if (i >= text.size()) return AtLine(line, "missing closing quote");
  // On success the caller's view starts just after the closing quote, so it can check what
  // follows, such as '=' after a name.
  text.remove_prefix(i + 1);
  return out;
}

// Text the registry would refuse is refused here already, with its line.
Status CheckText(const RegistryValue& value, int line) {
  // Applies the platform's value rules and only relabels their error with the line number.
  Status valid = platform::ValidateValueData(value);
  if (!valid) return AtLine(line, valid.error().message);
  return Status::Ok();
}

Result<std::vector<std::uint8_t>> ParseHexBytes(std::string_view list, int line) {
  std::vector<std::uint8_t> bytes;
  list = Trim(list);
  // An empty list means zero bytes, as in "hex:" with nothing after it. A single trailing comma is
  // tolerated, which is how the last item of a joined wrapped line looks.
  if (list.empty()) return bytes;
  if (list.back() == ',') list.remove_suffix(1);
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view item = Trim(list.substr(0, comma));
    // Each item is one or two hex digits between commas: " 1, ab ,0f," gives 01, ab, 0f. An item
    // such as "abc", or an empty item between two commas, is refused.
    if (item.empty() || item.size() > 2) return AtLine(line, "bad byte \"" + std::string(item) + "\" in hex data");
    int value = 0;
    for (char c : item) {
      const int digit = HexDigit(c);
      if (digit < 0) return AtLine(line, "bad byte \"" + std::string(item) + "\" in hex data");
      value = value * 16 + digit;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return bytes;
}

// UTF-16LE text with its terminator, as hex(1) holds REG_SZ.
Result<std::string> DecodeUtf16Text(const std::vector<std::uint8_t>& bytes, int line) {
  if (bytes.size() % 2 != 0) return AtLine(line, "hex(1) data of odd length");
  std::u16string units;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  }
  // One trailing NUL unit is the terminator that REG_SZ hex carries, so it is dropped; any earlier
  // NULs stay in the text.
  if (!units.empty() && units.back() == u'\0') units.pop_back();
  // A lone surrogate has no UTF-8 form; it would come back changed.
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    // A high surrogate followed by a low one is a valid pair, and both are skipped together; any
    // other surrogate unit is unpaired.
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      return AtLine(line, "hex(1) data holds an unpaired UTF-16 surrogate");
    }
  }
  return platform::ToUtf8(units);
}

Result<RegistryValue> ParseData(std::string_view data, int line) {
  data = Trim(data);
  if (!data.empty() && data.front() == '"') {
    auto text = ReadQuoted(data, line);
    if (!text) return text.error();
    // Only blanks may follow the closing quote, so "a"b is refused.
    if (!Trim(data).empty()) return AtLine(line, "text after the closing quote");
    RegistryValue value = RegistryValue::String(std::move(*text));
    Status valid = CheckText(value, line);
    if (!valid) return valid.error();
    return value;
  }
  if (StartsWithIgnoringCase(data, "dword:")) {
    // Skips the six characters of "dword:". Allowing at most eight hex digits keeps the value
    // within 32 bits; for example dword:0000000a gives 10.
    const std::string_view digits = Trim(data.substr(6));
    if (digits.empty() || digits.size() > 8) return AtLine(line, "a dword needs 1 to 8 hexadecimal digits");
    std::uint32_t value = 0;
    for (char c : digits) {
      const int digit = HexDigit(c);
      if (digit < 0) return AtLine(line, "bad hexadecimal digit in dword");
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return RegistryValue::Dword(value);
  }
  if (StartsWithIgnoringCase(data, "hex")) {
    std::string_view rest = data.substr(3);
    // At most eight digits: any type number fits.
    std::uint32_t type = 3;
    if (!rest.empty() && rest.front() == '(') {
      const std::size_t close = rest.find(')');
      // close is the index of ')', so close == 1 means empty parentheses and close > 9 means more
      // than eight digits.
      if (close == std::string_view::npos || close == 1 || close > 9) return AtLine(line, "bad hex(type)");
      type = 0;
      for (char c : rest.substr(1, close - 1)) {
        const int digit = HexDigit(c);
        if (digit < 0) return AtLine(line, "bad hex(type)");
        type = type * 16 + static_cast<std::uint32_t>(digit);
      }
      rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest.front() != ':') return AtLine(line, "missing ':' after hex");
    auto bytes = ParseHexBytes(rest.substr(1), line);
    if (!bytes) return bytes.error();
    switch (type) {
      // hex(1) bytes are UTF-16LE text and go through the same checks as quoted text.
      case 1: {
        auto text = DecodeUtf16Text(*bytes, line);
        if (!text) return text.error();
        RegistryValue value = RegistryValue::String(std::move(*text));
        Status valid = CheckText(value, line);
        if (!valid) return valid.error();
        return value;
      }
      case 3:
        return RegistryValue::Binary(std::move(*bytes));
      case 4: {
        // hex(4) is a dword stored little-endian: 0a,00,00,00 gives 10.
        if (bytes->size() != 4) return AtLine(line, "hex(4) data must be 4 bytes");
        const auto& b = *bytes;
        return RegistryValue::Dword(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                    (static_cast<std::uint32_t>(b[2]) << 16) |
                                    (static_cast<std::uint32_t>(b[3]) << 24));
      }
      default:
        return AtLine(line, "value type hex(" + std::to_string(type) +
                                ") is not supported (only REG_SZ, REG_DWORD and REG_BINARY)");
    }
  }
  return AtLine(line, "unrecognised value data");
}

// Key depth and each key name are checked as the registry checks them, so a bad section fails at
// parse time with its own line.
Status CheckKeyPath(const platform::FullKeyPath& key, int line) {
  const auto names = platform::SplitKeyPath(key.path);
  // Below HKEY_USERS the first name is the user's identifier.
  const std::size_t depth = key.hive == platform::Hive::Users && !names.empty() ? names.size() - 1 : names.size();
  Status valid = platform::ValidateKeyDepth(depth);
  if (!valid) return AtLine(line, valid.error().message);
  for (std::string_view name : names) {
    valid = platform::ValidateKeyName(name);
    if (!valid) return AtLine(line, valid.error().message);
  }
  return Status::Ok();
}

// Escapes exactly the two characters that ReadQuoted accepts escaped, so a name or text read back
// equals the one written.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string Hex2(std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Writes two lowercase digits, high nibble first, so 0xAB gives "ab".
  return {kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// "prefix:" and the bytes, wrapped after a comma as regedit wraps them.
std::string FormatHex(std::string line, const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string piece = Hex2(bytes[i]);
    if (i + 1 < bytes.size()) piece += ',';
    // Wraps before a piece when that piece plus the continuation backslash would pass kLineWidth.
    // The first byte never wraps, and continuation lines start with two blanks. With pieces like
    // "ab,", a wrap happens once the line holds more than 76 characters.
    if (line.size() + piece.size() + 1 > kLineWidth && i > 0) {
      // The backslash right after the comma is what the reader's continuation loop looks for.
      out += line + "\\\n";
      line = "  ";
    }
    line += piece;
  }
  return out + line;
}

}  // namespace

Status ParseRegFile(std::string_view content, const std::function<Status(RegFileChange&)>& visit) {
  auto text = DecodeFile(content);
  if (!text) return text.error();
  LineCursor lines(*text);
  std::string_view header;
  bool found = false;
  while (!found && lines.Next(header)) found = !Trim(header).empty();
  if (!found) return MakeError("the file is empty");
  header = Trim(header);
  if (header != kHeader5 && header != kHeader4) {
    return AtLine(lines.number(), "not a registration file (expected \"" + std::string(kHeader5) + "\" or \"" +
                                      std::string(kHeader4) + "\")");
  }

  std::optional<platform::FullKeyPath> section;  // none before the first key and after [-KEY]
  for (std::string_view raw; lines.Next(raw);) {
    const int lineNumber = lines.number();
    std::string_view line = Trim(raw);
    // Blank lines and lines starting with ';' are comments and leave the open section unchanged.
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      // The line is already trimmed, so ']' must be its last non-blank character.
      if (line.back() != ']') return AtLine(lineNumber, "missing ']'");
      std::string_view inner = line.substr(1, line.size() - 2);
      // In [-KEY] the '-' marks a deletion and is removed before the path is parsed.
      const bool remove = !inner.empty() && inner.front() == '-';
      if (remove) inner.remove_prefix(1);
      // Blanks before ']' belong to the last key name.
      auto key = platform::ParseFullKeyPath(TrimFront(inner));
      if (!key) return AtLine(lineNumber, key.error().message);
      Status validPath = CheckKeyPath(*key, lineNumber);
      if (!validPath) return validPath;
      RegFileChange change;
      change.hive = key->hive;
      change.path = key->path;
      change.line = lineNumber;
      if (remove) {
        if (key->path.empty()) return AtLine(lineNumber, "a hive root cannot be deleted");
        change.kind = RegFileChange::Kind::DeleteTree;
        // After a tree deletion no section is open, so value lines must wait for the next [KEY].
        section.reset();
      } else {
        change.kind = RegFileChange::Kind::CreateKey;
        section = std::move(*key);
      }
      // A section is reported as CreateKey even when it holds no values, so an empty section still
      // makes its key.
      Status visited = visit(change);
      if (!visited) return visited;
      continue;
    }

    std::string name;
    std::string_view rest = line;
    // @ names the unnamed value, which is the empty name.
    if (rest.front() == '@') {
      rest.remove_prefix(1);
    } else if (rest.front() == '"') {
      auto quoted = ReadQuoted(rest, lineNumber);
      if (!quoted) return quoted.error();
      name = std::move(*quoted);
    } else {
      return AtLine(lineNumber, "expected [KEY], \"name\"=data or @=data");
    }
    rest = Trim(rest);
    if (rest.empty() || rest.front() != '=') return AtLine(lineNumber, "missing '=' after the value name");
    rest.remove_prefix(1);
    // The line's syntax is checked before the section, so a malformed line outside any section
    // still reports its syntax error.
    if (!section) return AtLine(lineNumber, "value outside a key section");
    Status validName = platform::ValidateValueName(name);
    if (!validName) return AtLine(lineNumber, validName.error().message);

    RegFileChange change;
    change.hive = section->hive;
    change.path = section->path;
    change.valueName = std::move(name);
    change.line = lineNumber;
    std::string data(Trim(rest));
    // Hex data may continue over several lines, each but the last ending in '\'.
    if (StartsWithIgnoringCase(data, "hex")) {
      // Only data that begins with "hex" can continue; quoted text ending in a backslash does not.
      // For example, "hex:01,\" followed by "  02" joins into "hex:01,02".
      while (!data.empty() && data.back() == '\\') {
        data.pop_back();
        std::string_view next;
        // End of file or a blank line after a backslash is an error. The error names the value's
        // line, even though the cursor has moved past it.
        if (!lines.Next(next) || Trim(next).empty()) {
          return AtLine(lineNumber, "hex data continues past its last line");
        }
        data += Trim(next);
      }
    }
    // Only a bare - deletes the value; "-" in quotes is ordinary text.
    if (data == "-") {
      change.kind = RegFileChange::Kind::DeleteValue;
    } else {
      auto value = ParseData(data, lineNumber);
      if (!value) return value.error();
      change.kind = RegFileChange::Kind::SetValue;
      change.value = std::move(*value);
    }
    Status visited = visit(change);
    if (!visited) return visited;
  }
  return Status::Ok();
}

// Collects every change. On any failure the changes gathered so far are dropped and only the error
// is returned.
Result<std::vector<RegFileChange>> ParseRegFile(std::string_view content) {
  std::vector<RegFileChange> changes;
  Status parsed = ParseRegFile(content, [&](RegFileChange& change) {
    changes.push_back(std::move(change));
    return Status::Ok();
  });
  if (!parsed) return parsed.error();
  return changes;
}

std::string FormatRegValue(const NamedValue& named) {
  // The name is written escaped in quotes, or as @ when it is empty, exactly as ParseRegFile reads
  // it back.
  std::string line = named.name.empty() ? std::string("@") : "\"" + Escape(named.name) + "\"";
  line += '=';
  const RegistryValue& value = named.value;
  switch (value.type) {
    case ValueType::String: {
      // Line breaks and NUL characters cannot stand inside quotes.
      if (value.text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos) {
        return line + "\"" + Escape(value.text) + "\"";
      }
      // Such text is written as hex(1): UTF-16LE units plus a two-byte terminator, which
      // DecodeUtf16Text strips on reading. For example, "a\nb" gives 61,00,0a,00,62,00,00,00.
      std::vector<std::uint8_t> bytes;
      for (char16_t unit : platform::ToUtf16(value.text)) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
      }
      bytes.push_back(0);
      bytes.push_back(0);
      return FormatHex(line + "hex(1):", bytes);
    }
    case ValueType::Dword: {
      std::string digits;
      // Always writes eight zero-padded digits, so 10 becomes dword:0000000a.
      for (int shift = 28; shift >= 0; shift -= 4) digits += "0123456789abcdef"[(value.dword >> shift) & 0xF];
      return line + "dword:" + digits;
    }
    case ValueType::Binary:
      return FormatHex(line + "hex:", value.bytes);
  }
  return line;
}

// Writes the header followed by an empty line; each key section then ends with its own empty line.
std::string FormatRegFileHeader() { return std::string(kHeader5) + "\n\n"; }

void AppendRegKey(std::string& out, const RegFileKey& key) {
  // The path is written as it is given, and RegFileKey holds the full path including the root
  // name.
  out += "[" + key.path + "]\n";
  for (const auto& value : key.values) out += FormatRegValue(value) + "\n";
  out += "\n";
}

std::string FormatRegFile(const std::vector<RegFileKey>& keys) {
  std::string out = FormatRegFileHeader();
  for (const auto& key : keys) AppendRegKey(out, key);
  return out;
}

}  // namespace quorvane::tools
