#pragma once
// Reading a whole file safely: only a regular file is read (a FIFO, device
// or folder is refused at once, without blocking), and never more than a
// stated number of bytes.

#include <cstddef>
#include <string>

#include "platform/base/Result.h"

namespace quorvane::platform::files {

Result<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes);

// The same from a folder descriptor, never following a link at `name`.
Result<std::string> ReadRegularFileAt(int folder, const std::string& name, std::size_t maxBytes,
                                      const std::string& shownPath);

}  // namespace quorvane::platform::files
