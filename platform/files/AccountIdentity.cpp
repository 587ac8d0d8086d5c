/*
 * Looks up an account in the user database and, through ActingAs, switches the calling thread's
 * fsuid, fsgid and supplementary groups to it while the object lives, restoring the saved values
 * on destruction. AccountToActAs decides whether a switch is needed. If the constructor fails,
 * status() holds the error and the identity is already restored.
 */
#include "platform/files/AccountIdentity.h"

#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvane::platform::files {
namespace {

// The raw system calls change only the calling thread; glibc's setgroups
// would change every thread of the process.
int ThreadSetGroups(const std::vector<gid_t>& groups) {
  return static_cast<int>(::syscall(SYS_setgroups, groups.size(), groups.empty() ? nullptr : groups.data()));
}
uid_t ThreadSetFsUid(uid_t uid) { return static_cast<uid_t>(::syscall(SYS_setfsuid, uid)); }
gid_t ThreadSetFsGid(gid_t gid) { return static_cast<gid_t>(::syscall(SYS_setfsgid, gid)); }
// An id of -1 is not valid, so the fsuid stays unchanged; setfsuid returns the previous value, so
// this reads the current one.
uid_t ThreadFsUid() { return ThreadSetFsUid(static_cast<uid_t>(-1)); }
gid_t ThreadFsGid() { return ThreadSetFsGid(static_cast<gid_t>(-1)); }

std::vector<gid_t> ThreadGroups() {
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count > 0 && ::getgroups(count, groups.data()) < 0) groups.clear();
  return groups;
}

}  // namespace

Result<Account> AccountOf(uid_t uid) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may report no limit (-1); 16384 bytes is used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return MakeError("no account with uid " + std::to_string(uid));
  }
  Account account;
  account.uid = uid;
  account.gid = found->pw_gid;
  account.name = found->pw_name ? found->pw_name : "";
  account.home = found->pw_dir ? found->pw_dir : "";
  // getgrouplist fails when the list is too small and sets `wanted` to the size needed. The next
  // try uses that size, or double the old one. Starting at 32, a user in 40 groups succeeds on the
  // second try. After four failed tries only the primary group is kept.
  int count = 32;
  for (int attempt = 0; attempt < 4; ++attempt) {
    account.groups.resize(static_cast<std::size_t>(count));
    int wanted = count;
    if (::getgrouplist(found->pw_name, found->pw_gid, account.groups.data(), &wanted) >= 0) {
      account.groups.resize(static_cast<std::size_t>(wanted));
      return account;
    }
    count = wanted > count ? wanted : count * 2;
  }
  account.groups = {found->pw_gid};
  return account;
}

// A switch is needed only when the process runs as root and the target is not uid 0.
bool NeedsIdentitySwitch(uid_t uid) { return ::geteuid() == 0 && uid != 0; }

Result<std::optional<Account>> AccountToActAs(uid_t uid) {
  if (!NeedsIdentitySwitch(uid)) return std::optional<Account>();
  Result<Account> account = AccountOf(uid);
  if (!account) return account.error();
  return std::optional<Account>(std::move(*account));
}

ActingAs::ActingAs(const Account* account) {
  if (account == nullptr || !NeedsIdentitySwitch(account->uid)) return;
  savedUid_ = ThreadFsUid();
  savedGid_ = ThreadFsGid();
  savedGroups_ = ThreadGroups();
  switched_ = true;
  // Groups first: once fsuid leaves root the thread may lose the right to
  // change them.
  if (ThreadSetGroups(account->groups) != 0) {
    status_ = MakeError(std::string("cannot take the groups of ") + account->name + ": " + std::strerror(errno));
    Restore();
    return;
  }
  ThreadSetFsGid(account->gid);
  ThreadSetFsUid(account->uid);
  // setfsuid and setfsgid report no error, so the result is checked by reading the ids back.
  if (ThreadFsUid() != account->uid || ThreadFsGid() != account->gid) {
    status_ = MakeError("cannot act as " + account->name);
    Restore();
  }
}

ActingAs::~ActingAs() { Restore(); }

void ActingAs::Restore() {
  if (!switched_) return;
  // The fsuid goes back first, so the thread has root's rights again before its fsgid and groups
  // are restored.
  ThreadSetFsUid(savedUid_);
  ThreadSetFsGid(savedGid_);
  (void)ThreadSetGroups(savedGroups_);
  switched_ = false;
}

}  // namespace quorvane::platform::files
