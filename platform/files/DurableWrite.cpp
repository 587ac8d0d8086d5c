/*
 * Writes a file by filling a side file in the target's folder, flushing it, setting its mode and
 * renaming it over the target, then flushing the folder. Each step works relative to one open
 * folder descriptor, so the side file and the target always share a folder, as a one-step rename
 * requires. CopyFileDurably reads its source under a limit and hands the bytes to this same
 * writer.
 */
#include "platform/files/DurableWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/files/BoundedRead.h"
#include "platform/files/UniqueFd.h"

namespace quorvane::platform::files {
namespace {

Error Errno(const std::string& what) { return MakeError(what + ": " + std::strerror(errno)); }

struct SplitPath {
  std::string folder;
  std::string name;
};

SplitPath Split(const std::string& path) {
  // "a/b/c" splits into "a/b" and "c", "/x" into "/" and "x", and "x" into "." and "x"; "a/" gives
  // an empty name, which WriteFileDurably refuses.
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string UniqueSideName(const std::string& name) {
  // Each thread has its own generator, seeded once, so threads never share its state; for
  // report.ini the name looks like .report.ini.0123456789abcdef.new.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
  return "." + name + suffix + ".new";
}

Status WriteAll(int fd, std::string_view bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno("cannot write " + path);
    }
    done += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the target
  // naming a partial file.
  if (::fsync(fd) != 0) return Errno("cannot flush " + path);
  return Status::Ok();
}

// Creates the side file; never opens an existing entry or follows a link.
Result<UniqueFd> CreateSideFile(int folder, const std::string& sideName, bool fixedName, const std::string& shown) {
  // O_EXCL would refuse an entry left at the fixed name, so that entry is removed first; a missing
  // entry is fine.
  if (fixedName && ::unlinkat(folder, sideName.c_str(), 0) != 0 && errno != ENOENT) {
    return Errno("cannot remove " + shown);
  }
  UniqueFd fd(::openat(folder, sideName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.Valid()) return Errno("cannot create " + shown);
  return fd;
}

}  // namespace

Status WriteFileDurably(const std::string& path, std::string_view bytes, const DurableWriteOptions& options) {
  const SplitPath where = Split(path);
  if (where.name.empty() || where.name == "." || where.name == "..") return MakeError(path + ": not a file name");
  UniqueFd folder(::open(where.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) return Errno("cannot open folder " + where.folder);

  struct stat old {};
  // The link itself is examined, so keepMode takes a mode only from a regular file and never from
  // a link's target.
  const bool exists = ::fstatat(folder.Get(), where.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && options.onlyWhenMissing) return Status::Ok();
  const mode_t mode = options.keepMode && exists && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : options.mode;

  const bool fixedName = !options.sideName.empty();
  const std::string sideName = fixedName ? options.sideName : UniqueSideName(where.name);
  const std::string shown = where.folder + "/" + sideName;
  Result<UniqueFd> side = CreateSideFile(folder.Get(), sideName, fixedName, shown);
  if (!side) return side.error();

  Status written = WriteAll(side->Get(), bytes, shown);
  if (written && ::fchmod(side->Get(), mode) != 0) written = Errno("cannot set the mode of " + shown);
  // Release hands the descriptor over, so a close error can be reported and the descriptor is not
  // closed twice.
  if (written && ::close(side->Release()) != 0) written = Errno("cannot close " + shown);
  if (written) {
    // With RENAME_NOREPLACE the rename fails with EEXIST if a target appeared after the check
    // above.
    const unsigned flags = options.onlyWhenMissing ? RENAME_NOREPLACE : 0;
    if (::renameat2(folder.Get(), sideName.c_str(), folder.Get(), where.name.c_str(), flags) != 0) {
      // Someone else created the file meanwhile: theirs stands.
      if (options.onlyWhenMissing && errno == EEXIST) {
        ::unlinkat(folder.Get(), sideName.c_str(), 0);
        return Status::Ok();
      }
      written = Errno("cannot rename " + shown + " to " + path);
    }
  }
  if (!written) {
    ::unlinkat(folder.Get(), sideName.c_str(), 0);
    return written;
  }
  ::fsync(folder.Get());
  return Status::Ok();
}

Status CopyFileDurably(const std::string& from, const std::string& to, std::size_t maxBytes, bool onlyWhenMissing) {
  Result<std::string> bytes = ReadRegularFile(from, maxBytes);
  if (!bytes) return bytes.error();
  struct stat info {};
  DurableWriteOptions options;
  options.onlyWhenMissing = onlyWhenMissing;
  // Only the source's permission bits are copied, without setuid, setgid or sticky; if stat fails,
  // the default 0644 stays.
  if (::stat(from.c_str(), &info) == 0) options.mode = info.st_mode & 0777;
  return WriteFileDurably(to, *bytes, options);
}

// Failures to open or flush the folder are ignored.
void SyncFolderOf(const std::string& path) {
  const SplitPath where = Split(path);
  UniqueFd folder(::open(where.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid()) ::fsync(folder.Get());
}

}  // namespace quorvane::platform::files
