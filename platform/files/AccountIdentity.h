#pragma once
// Touching another account's files as that account. A service running as
// root must never follow a link a user planted in the user's own folders:
// while an ActingAs lives, the calling thread's file-system identity (fsuid,
// fsgid and supplementary groups; the kernel keeps these per thread) is the
// account's, so every open, create, rename and link lookup is checked as
// that account would be checked, and what is created belongs to it.
// Nothing changes when the process is not root or already is the account.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace quorvane::platform::files {

struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary groups
  std::string name;
  std::string home;
};

// The account as the user database has it; fails for a uid it does not know.
Result<Account> AccountOf(uid_t uid);

// Whether files of `uid` must be touched through ActingAs by this process.
bool NeedsIdentitySwitch(uid_t uid);

// The account this process must act as to touch the files of `uid`;
// nothing when it need not switch. Fails for an unknown uid it must act as.
Result<std::optional<Account>> AccountToActAs(uid_t uid);

class ActingAs {
 public:
  // `account` null: nothing changes.
  explicit ActingAs(const Account* account);
  ~ActingAs();
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;

  // Failed to take the identity: the caller must not touch the files.
  const Status& status() const { return status_; }

 private:
  void Restore();

  Status status_;
  bool switched_ = false;
  uid_t savedUid_ = 0;
  gid_t savedGid_ = 0;
  std::vector<gid_t> savedGroups_;
};

}  // namespace quorvane::platform::files
