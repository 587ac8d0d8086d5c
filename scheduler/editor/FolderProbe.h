#pragma once
// Whether a recording folder exists and takes new files. The probe writes
// "test.test" in the folder and removes it again; it never opens, truncates
// or removes a file it did not create itself.

#include <string>

namespace quorvane::scheduler {

enum class FolderState {
  Writable,
  Missing,      // no file-system entry at the path (or a relative path)
  NotWritable,  // the probe file could not be created
};

FolderState ProbeFolder(const std::string& folder);

// The name of the probe file.
inline constexpr const char* kProbeFileName = "test.test";

}  // namespace quorvane::scheduler
