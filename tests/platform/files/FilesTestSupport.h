/*
 * Helpers for the file tests: read a whole file, write bytes in binary mode, and stat a path
 * without following a final symlink.
 */
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace quorvane::platform::files::testing {

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

inline struct stat LinkStat(const std::string& path) {
  // Zero-filled so a failed lstat returns mode 0, which matches no file type.
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

}  // namespace quorvane::platform::files::testing
