#pragma once
// The Windows registration-file format (".reg"), read and written as
// UTF-8 (every name and text the registry stores survives the trip: text
// with line breaks or NUL travels as hex(1), blanks at the end of a key name
// stay inside its brackets): a header line ("Windows Registry Editor Version 5.00" or
// "REGEDIT4"), then "[KEY]" sections with value lines:
//   "name"="text"        (\\ and \" escapes)     @="text" for the unnamed value
//   "name"=dword:0000000a                          "name"=hex:01,02,\ (continued)
//   "name"=hex(1):...    (UTF-16LE text)           "name"=-  deletes the value
//   [-KEY]               deletes the key and its subkeys

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/registry/Hive.h"
#include "platform/registry/RegistryValue.h"

namespace quorvane::tools {

struct RegFileChange {
  enum class Kind { CreateKey, DeleteTree, SetValue, DeleteValue };
  Kind kind = Kind::CreateKey;
  platform::Hive hive = platform::Hive::LocalMachine;
  std::string path;       // below the hive root
  std::string valueName;  // SetValue, DeleteValue
  platform::RegistryValue value;
  int line = 0;
};

// Largest registration file read, and written by an export.
inline constexpr std::size_t kMaxRegFileBytes = 64u << 20;

// Parses a whole file (UTF-8 with or without byte-order mark, or UTF-16LE
// with one), giving each change to `visit` in file order; parsing stops at
// the first fault ("line N: ...") or failure of `visit`. What the registry
// would refuse (names, key depth, text) is refused here with its line.
platform::Status ParseRegFile(std::string_view content, const std::function<platform::Status(RegFileChange&)>& visit);
// All changes at once.
platform::Result<std::vector<RegFileChange>> ParseRegFile(std::string_view content);

// One key of an export: its full path and values.
struct RegFileKey {
  std::string path;
  std::vector<platform::NamedValue> values;
};

std::string FormatRegFile(const std::vector<RegFileKey>& keys);
// The same in pieces: the header line, then each key.
std::string FormatRegFileHeader();
void AppendRegKey(std::string& out, const RegFileKey& key);
// The value's line(s) as an export writes them, without the final newline.
std::string FormatRegValue(const platform::NamedValue& value);

}  // namespace quorvane::tools
