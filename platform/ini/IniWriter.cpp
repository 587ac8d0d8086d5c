/*
 * Turns a list of sections into INI text and writes it to `path` in one durable write. Each
 * section is checked just before its text is added, so one bad name, key or text anywhere means
 * nothing is written. The checks refuse anything a reader could not give back unchanged.
 */
#include "platform/ini/IniWriter.h"

#include <string_view>

#include "platform/files/DurableWrite.h"

namespace quorvane::platform {
namespace {

// The three-character view is needed so that the NUL byte is searched for; a plain literal would
// end at it.
bool HasLineBreak(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

bool HasOuterBlank(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\v\f";
  return !s.empty() && (kBlanks.find(s.front()) != s.npos || kBlanks.find(s.back()) != s.npos);
}

Status CheckSection(const IniSection& section) {
  if (section.name.empty() || HasLineBreak(section.name) || HasOuterBlank(section.name) ||
      section.name.find(']') != std::string::npos) {
    return MakeError("invalid section name \"" + section.name + "\"");
  }
  for (const auto& [key, text] : section.entries) {
    if (key.empty() || HasLineBreak(key) || HasOuterBlank(key) || key.find('=') != std::string::npos ||
        key.front() == '[' || key.front() == ';') {
      return MakeError("invalid key \"" + key + "\" in section " + section.name);
    }
    // Quotes around a text are taken off by the reader, so such a text
    // would not come back unchanged.
    const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
    if (HasLineBreak(text) || HasOuterBlank(text) || quoted) {
      return MakeError("invalid text for key " + key + " in section " + section.name);
    }
  }
  return Status::Ok();
}

}  // namespace

Status WriteIniFile(const std::string& path, const std::vector<IniSection>& sections) {
  std::string content;
  for (const auto& section : sections) {
    if (auto status = CheckSection(section); !status) return status;
    content += '[' + section.name + "]\n";
    for (const auto& [key, text] : section.entries) content += key + '=' + text + '\n';
  }

  return files::WriteFileDurably(path, content);
}

}  // namespace quorvane::platform
