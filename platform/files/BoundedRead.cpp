/*
 * Reads a whole regular file into a string under a byte limit. The open never blocks, and the
 * folder variant never follows a link at the name.
 */
#include "platform/files/BoundedRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/UniqueFd.h"

namespace quorvane::platform::files {
namespace {

Error Errno(const std::string& what) { return MakeError(what + ": " + std::strerror(errno)); }

Error TooLarge(const std::string& path, std::size_t maxBytes) {
  return MakeError(path + ": file is larger than " + std::to_string(maxBytes) + " bytes");
}

Result<std::string> ReadOpened(const UniqueFd& fd, std::size_t maxBytes, const std::string& path) {
  // This check comes first so that errno still describes the failed open.
  if (!fd.Valid()) return Errno("cannot open " + path);
  struct stat info {};
  // The checks use the opened descriptor itself, so the file checked is the file read.
  if (::fstat(fd.Get(), &info) != 0) return Errno("cannot read " + path);
  if (!S_ISREG(info.st_mode)) return MakeError(path + ": not a regular file");
  // A file already over the limit is refused before anything is read.
  if (static_cast<std::size_t>(info.st_size) > maxBytes) return TooLarge(path, maxBytes);
  std::string content;
  content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno("cannot read " + path);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    // The file may grow while it is read.
    if (content.size() > maxBytes) return TooLarge(path, maxBytes);
  }
  return content;
}

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

}  // namespace

Result<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  UniqueFd fd(::open(path.c_str(), kReadFlags));
  return ReadOpened(fd, maxBytes, path);
}

Result<std::string> ReadRegularFileAt(int folder, const std::string& name, std::size_t maxBytes,
                                      const std::string& shownPath) {
  // O_NOFOLLOW makes the open fail when `name` is a link; `shownPath` only names the file in
  // messages.
  UniqueFd fd(::openat(folder, name.c_str(), kReadFlags | O_NOFOLLOW));
  return ReadOpened(fd, maxBytes, shownPath);
}

}  // namespace quorvane::platform::files
