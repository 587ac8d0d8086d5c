#pragma once
// The one way the suite writes a file: the new content goes completely into
// a side file in the same folder (created afresh, never through a link),
// is flushed to the disk, and is renamed over the target in one step; then
// the folder is flushed so the new entry survives a crash. A failed write
// leaves the target as it was and removes the side file. A link at the
// target's name is replaced, never followed.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace quorvane::platform::files {

struct DurableWriteOptions {
  mode_t mode = 0644;  // exact mode of the new file (the umask does not apply)
  // Take the mode of the regular file being replaced, when there is one.
  bool keepMode = false;
  // A fixed side-file name in the target's folder; empty: a fresh unique
  // name. Whatever stands at a fixed name beforehand is removed first.
  std::string sideName;
  // Leave an existing target alone and report success.
  bool onlyWhenMissing = false;
};

Status WriteFileDurably(const std::string& path, std::string_view bytes, const DurableWriteOptions& options = {});

// Copies a regular file of at most `maxBytes` through the durable writer,
// keeping its mode.
Status CopyFileDurably(const std::string& from, const std::string& to, std::size_t maxBytes,
                       bool onlyWhenMissing = false);

// Flushes the folder that holds `path`, so that a rename or a new entry in
// it survives a crash.
void SyncFolderOf(const std::string& path);

}  // namespace quorvane::platform::files
