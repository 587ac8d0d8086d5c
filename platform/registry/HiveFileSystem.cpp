#include "platform/registry/HiveFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/UniqueFd.h"

namespace quorvane::platform::registry_detail {
namespace {

// The account whose identity this thread has taken, if any.
thread_local std::optional<uid_t> tActingFor;

Error ErrnoError(const std::string& what) { return MakeError(what + ": " + std::strerror(errno)); }

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> FolderNames(const std::string& relative) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t slash = relative.find('/', start);
    const std::size_t end = slash == std::string::npos ? relative.size() : slash;
    std::string name = relative.substr(start, end - start);
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return names;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Where folder creation starts and the names below it.
struct FolderPlan {
  std::string base;
  std::vector<std::string> names;
};

Result<FolderPlan> PlanFolders(const HiveFile& file) {
  const std::string folder = ParentFolder(file.path);
  if (!file.account) {
    const bool absolute = folder.front() == '/';
    return FolderPlan{absolute ? "/" : ".", FolderNames(folder)};
  }
  const std::string base = WithoutTrailingSlashes(file.createBelow);
  if (base.empty() || base.front() != '/') {
    return MakeError("account " + file.account->name + " has no home folder to keep its hive in");
  }
  const std::string prefix = base == "/" ? base : base + "/";
  if (folder != base && folder.compare(0, prefix.size(), prefix) != 0) {
    return MakeError(file.path + " lies outside the home folder of " + file.account->name);
  }
  return FolderPlan{base, FolderNames(folder == base ? std::string() : folder.substr(prefix.size()))};
}

// Opens the hive's folder, making the missing ones. Each folder made gets
// exactly `mode` through its descriptor.
Result<UniqueFd> OpenHiveFolder(const HiveFile& file, mode_t mode) {
  auto plan = PlanFolders(file);
  if (!plan) return plan.error();
  UniqueFd folder(::open(plan->base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) {
    if (file.account && errno == ENOENT) {
      return MakeError("the home folder " + plan->base + " of " + file.account->name + " does not exist");
    }
    return ErrnoError("cannot open " + plan->base);
  }
  std::string shown = plan->base == "/" ? std::string() : plan->base;
  for (const auto& name : plan->names) {
    shown += "/" + name;
    UniqueFd next(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!next.Valid() && errno == ENOENT) {
      const bool made = ::mkdirat(folder.Get(), name.c_str(), mode) == 0;
      if (!made && errno != EEXIST) return ErrnoError("cannot create " + shown);
      next.Reset(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
      // The umask must not loosen or tighten what the hive promises.
      if (made && next.Valid() && ::fchmod(next.Get(), mode) != 0) return ErrnoError("cannot set the mode of " + shown);
    }
    if (!next.Valid()) return ErrnoError("cannot open " + shown);
    folder = std::move(next);
  }
  return folder;
}

}  // namespace

FileIdentity::FileIdentity(const std::optional<files::Account>& account) {
  if (!account || !files::NeedsIdentitySwitch(account->uid) || tActingFor == account->uid) return;
  acting_.emplace(&*account);
  if (!acting_->status()) {
    status_ = acting_->status();
    acting_.reset();
    return;
  }
  outer_ = tActingFor;
  tActingFor = account->uid;
  entered_ = true;
}

FileIdentity::~FileIdentity() {
  if (entered_) tActingFor = outer_;
}

Status CreateHiveFile(const HiveFile& file) {
  const mode_t folderMode = file.machineWide ? 0755 : 0700;
  const mode_t fileMode = file.machineWide ? 0644 : 0600;
  auto folder = OpenHiveFolder(file, folderMode);
  if (!folder) return folder.error();
  UniqueFd fd(::openat(folder->Get(), FileName(file.path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       fileMode));
  if (!fd.Valid()) {
    if (errno == EEXIST) return Status::Ok();  // another process was first
    return ErrnoError("cannot create " + file.path);
  }
  if (::fchmod(fd.Get(), fileMode) != 0) return ErrnoError("cannot set the mode of " + file.path);
  return Status::Ok();
}

bool CanWrite(const std::string& path) {
  // AT_EACCESS checks with the thread's file-system identity.
  return ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0 &&
         ::faccessat(AT_FDCWD, ParentFolder(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string JournalPath(const std::string& path) { return path + "-journal"; }

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace quorvane::platform::registry_detail
