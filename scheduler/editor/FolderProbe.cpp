#include "scheduler/editor/FolderProbe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/files/UniqueFd.h"

namespace quorvane::scheduler {
namespace {

using platform::UniqueFd;

// Creates the probe in the folder and removes it; false when the folder
// refuses a new file. A name that is taken (a file of the user's, or a
// link someone placed) is left alone and a fresh name is tried instead.
bool CreateAndRemoveProbe(int folderFd) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  UniqueFd probe(::openat(folderFd, kProbeFileName, flags, 0600));
  if (probe.Valid()) {
    probe.Reset();
    ::unlinkat(folderFd, kProbeFileName, 0);
    return true;
  }
  if (errno != EEXIST) return false;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = std::string(kProbeFileName) + "." + std::to_string(::getpid()) + "." +
                             std::to_string(std::random_device{}());
    UniqueFd other(::openat(folderFd, name.c_str(), flags, 0600));
    if (other.Valid()) {
      other.Reset();
      ::unlinkat(folderFd, name.c_str(), 0);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

FolderState ProbeFolder(const std::string& folder) {
  // A relative folder would depend on where the program happens to run.
  if (folder.empty() || folder.front() != '/') return FolderState::Missing;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return FolderState::Missing;
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) return FolderState::NotWritable;
  return CreateAndRemoveProbe(dir.Get()) ? FolderState::Writable : FolderState::NotWritable;
}

}  // namespace quorvane::scheduler
