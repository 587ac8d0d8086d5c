#pragma once
// The files a recording writes beside each other in its folder: the pieces
// <name>.ts, <name>-2.ts, ... and the log <name>.log. They are created
// without following a link at their name and only as regular files, so a
// link or a FIFO planted in the folder cannot redirect or stall them.

#include <string>

#include "platform/base/Result.h"
#include "platform/files/UniqueFd.h"

namespace quorvane::tools::testcmd {

std::string PiecePath(const std::string& folder, const std::string& name, int piece);
std::string LogPath(const std::string& folder, const std::string& name);

// Creates or empties the regular file at `path` for writing.
platform::Result<platform::UniqueFd> CreateRecordingFile(const std::string& path);

// Writes all of `size` bytes; the error names `path` in plain words (a full
// disk says so).
platform::Status WriteAll(int fd, const void* data, std::size_t size, const std::string& path);

// "the disk is full" and the like for an errno value of a failed write.
std::string WriteErrorText(int error);

}  // namespace quorvane::tools::testcmd
