#include "iepg/ExchangeFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "iepg/IepgNames.h"
#include "platform/files/UniqueFd.h"

namespace quorvane::iepg {

using platform::MakeError;
using platform::Result;
using platform::Status;

namespace {

constexpr mode_t kExchangeFolderMode = 01777;
constexpr mode_t kParentFolderMode = 0755;
// Enough for a folder filled by years of records; a folder where even this
// many names are taken is not usable.
constexpr int kMaxReserveAttempts = 100000;

std::string ErrnoText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// The folder as it really is: links and ".." resolved in the part that
// exists, the missing rest appended as written.
Result<std::string> ResolvedFolder(const std::string& folder) {
  std::string existing = folder;
  std::string rest;
  for (;;) {
    if (char* real = ::realpath(existing.c_str(), nullptr); real != nullptr) {
      std::string resolved(real);
      std::free(real);
      if (resolved == "/") resolved.clear();
      return resolved + rest;
    }
    if (errno != ENOENT) return MakeError(ErrnoText("cannot look up " + existing, errno));
    const std::size_t slash = existing.rfind('/');
    rest = existing.substr(slash) + rest;
    existing = slash == 0 ? "/" : existing.substr(0, slash);
  }
}

// Root and this account may be trusted with the folders on the way; a
// folder others may write to needs the sticky bit, or they could rename
// what is in it and put their own in its place.
platform::Error Refused(const std::string& folder, const std::string& path, const std::string& reason) {
  return MakeError("the exchange folder " + folder + " is not used: " + path + " " + reason);
}

Status CheckTrusted(const std::string& folder, const std::string& path, const struct stat& info) {
  if (!S_ISDIR(info.st_mode)) return Refused(folder, path, "is not a folder");
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    return Refused(folder, path, "belongs to another account (uid " + std::to_string(info.st_uid) + ")");
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) {
    return Refused(folder, path, "may be changed by other accounts (writable by them, without the sticky bit)");
  }
  return Status::Ok();
}

}  // namespace

Status PrepareExchangeFolder(std::string_view dataPath) {
  std::string folder(dataPath);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return MakeError("the Data Path is empty");
  if (folder.front() != '/') return MakeError("the Data Path " + folder + " is not an absolute path");
  auto resolved = ResolvedFolder(folder);
  if (!resolved) return resolved.error();

  // Walked one folder at a time without following links, so that what is
  // checked is what the next step stands in.
  constexpr int kWalk = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  platform::UniqueFd current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string path = "/";
  struct stat info {};
  if (!current.Valid() || ::fstat(current.Get(), &info) != 0) return MakeError(ErrnoText("cannot look at /", errno));
  if (Status trusted = CheckTrusted(folder, path, info); !trusted) return trusted;

  std::string_view rest(*resolved);
  while (!rest.empty()) {
    rest.remove_prefix(1);
    const std::size_t slash = rest.find('/');
    const std::string name(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (name.empty()) continue;
    path = (path == "/" ? "" : path) + "/" + name;
    const bool last = rest.empty();

    bool created = false;
    platform::UniqueFd next(::openat(current.Get(), name.c_str(), kWalk));
    if (!next.Valid() && errno == ENOENT) {
      // The folder itself is opened to everybody only once it is known to be ours.
      if (::mkdirat(current.Get(), name.c_str(), last ? 0700 : kParentFolderMode) == 0) {
        created = true;
      } else if (errno != EEXIST) {  // another handler may have made it a moment ago
        return MakeError(ErrnoText("cannot create " + path, errno));
      }
      next.Reset(::openat(current.Get(), name.c_str(), kWalk));
    }
    if (!next.Valid()) {
      if (errno == ENOTDIR || errno == ELOOP) return Refused(folder, path, "is not a folder");
      return MakeError(ErrnoText("cannot open " + path, errno));
    }
    if (created && last) {
      const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
      platform::UniqueFd writable(::openat(current.Get(), name.c_str(), flags));
      if (!writable.Valid() || ::fchmod(writable.Get(), kExchangeFolderMode) != 0) {
        return MakeError(ErrnoText("cannot open " + path + " to every account", errno));
      }
    }
    if (::fstat(next.Get(), &info) != 0) return MakeError(ErrnoText("cannot look at " + path, errno));
    if (Status trusted = CheckTrusted(folder, path, info); !trusted) return trusted;
    current = std::move(next);
  }
  return Status::Ok();
}

std::uint32_t SeededRandomStart(std::uint32_t seed) {
  // The classic linear congruential generator of the C runtime the record
  // numbers were first drawn with: its first value after srand(seed).
  const std::uint32_t state = seed * 214013u + 2531011u;
  return (state >> 16) & 0x7FFFu;
}

Result<ReservedRecord> ReserveRecordFile(std::string_view dataPath, std::int64_t first) {
  if (first < 0) first = 0;
  std::int64_t number = first;
  for (int attempt = 0; attempt < kMaxReserveAttempts; ++attempt, ++number) {
    if (number > std::numeric_limits<std::int32_t>::max()) break;
    std::string path = RecordFilePath(dataPath, number);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(kRecordFileMode));
    if (fd >= 0) {
      ::close(fd);
      return ReservedRecord{static_cast<std::int32_t>(number), std::move(path)};
    }
    if (errno != EEXIST) return MakeError(ErrnoText("cannot create " + path, errno));
  }
  return MakeError("no free record number from " + std::to_string(first) + " on in " + std::string(dataPath));
}

}  // namespace quorvane::iepg
