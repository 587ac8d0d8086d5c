/*
 * Builds the paths of a recording's pieces and log. Each file is created for writing without
 * following a final symbolic link and without hanging on a FIFO, and anything other than a regular
 * file is refused. Write errors become plain text that names a full disk or a used-up quota.
 */
#include "tools/TestCmd/RecordingFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace quorvane::tools::testcmd {

namespace {

std::string InFolder(const std::string& folder, const std::string& file) {
  // An empty folder leaves the bare file name, relative to the working directory; a trailing slash
  // is not doubled.
  return folder.empty() || folder.back() == '/' ? folder + file : folder + "/" + file;
}

}  // namespace

std::string PiecePath(const std::string& folder, const std::string& name, int piece) {
  // Piece 1 has no number: name "show" gives show.ts, and piece 3 gives show-3.ts.
  return InFolder(folder, name + (piece > 1 ? "-" + std::to_string(piece) : std::string()) + ".ts");
}

std::string LogPath(const std::string& folder, const std::string& name) { return InFolder(folder, name + ".log"); }

std::string WriteErrorText(int error) {
  if (error == ENOSPC) return "the disk is full";
  if (error == EDQUOT) return "the disk quota is used up";
  return std::strerror(error);
}

platform::Result<platform::UniqueFd> CreateRecordingFile(const std::string& path) {
  // Non-blocking only for the open itself: a FIFO must not stall it.
  platform::UniqueFd fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
  if (!fd.Valid()) {
    const int error = errno;
    struct stat existing {};
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a symbolic link.
    if (error == ELOOP) return platform::MakeError("cannot create " + path + ": a link stands at its name");
    // For any other failure, lstat tells whether a non-regular file stands at the path.
    if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
      return platform::MakeError("cannot create " + path + ": something other than a regular file stands at its name");
    }
    return platform::MakeError("cannot create " + path + ": " + WriteErrorText(error));
  }
  struct stat info {};
  // The open can succeed on a FIFO or a device, so the opened file's own type is checked.
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return platform::MakeError("cannot create " + path + ": something other than a regular file stands at its name");
  }
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  // Restores blocking mode so later writes wait instead of failing with EAGAIN.
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return platform::MakeError("cannot prepare " + path + ": " + std::strerror(errno));
  }
  return fd;
}

platform::Status WriteAll(int fd, const void* data, std::size_t size, const std::string& path) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return platform::MakeError("cannot write " + path + ": " + WriteErrorText(errno));
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return platform::Status::Ok();
}

}  // namespace quorvane::tools::testcmd
