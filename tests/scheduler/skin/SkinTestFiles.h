#pragma once
// Files for the skin tests: a description written into a temporary
// application folder, stand-in bitmap files, and the names of the list
// window's bitmaps.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::testing {

inline void WriteTextFile(const std::string& path, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The engine only needs the files to exist; their content is not read.
inline void TouchBitmaps(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) WriteTextFile(folder + "/" + name, "BM");
}

inline std::string SourceFolder() {
  const char* source = std::getenv("QUORVANE_SOURCE_DIR");
  return source != nullptr ? source : ".";
}

// Every bitmap the list window's skin uses.
inline std::vector<std::string> ScheduleSkinBitmapNames() {
  std::vector<std::string> names = {"bg-top.bmp", "bg-fill.bmp", "bg-bottom.bmp"};
  for (const char* button : {"add", "update", "delete", "deleteall", "close"}) {
    for (const char* state : {"up", "down", "focus", "disable"}) {
      names.push_back(std::string("btn-") + button + "-" + state + ".bmp");
    }
  }
  return names;
}

}  // namespace quorvane::testing
