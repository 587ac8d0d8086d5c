#pragma once
// The files of a hive: where one lives, whose it is, and making it. Another
// account's hive is only ever touched as that account (see FileIdentity), so
// a link the account planted in its folders leads nowhere the account could
// not go itself, and what is made belongs to the account without any chown.
// Used only inside platform/registry.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/files/AccountIdentity.h"

namespace quorvane::platform::registry_detail {

struct HiveFile {
  std::string path;
  // Machine hive: 0644 in 0755 folders, so other accounts can only read.
  // User hive: 0600 in 0700 folders.
  bool machineWide = false;
  // Set for another account's hive: its files are touched only as that
  // account, and folders are made only below `createBelow` (its home
  // folder), which must exist. Unset: the process's own hive, for which any
  // missing folder is made.
  std::optional<files::Account> account;
  std::string createBelow;
  // Root keys that a new file starts with.
  std::vector<std::string> roots;
};

// While it lives, the calling thread touches files as the hive's account
// (the kernel keeps that identity per thread). Nothing changes for the
// process's own hives or when it is not root; a scope inside another for
// the same account costs nothing.
class FileIdentity {
 public:
  explicit FileIdentity(const std::optional<files::Account>& account);
  ~FileIdentity();
  FileIdentity(const FileIdentity&) = delete;
  FileIdentity& operator=(const FileIdentity&) = delete;

  // Failed: the caller must not touch the hive's files.
  const Status& status() const { return status_; }

 private:
  std::optional<files::ActingAs> acting_;
  Status status_;
  std::optional<uid_t> outer_;
  bool entered_ = false;
};

// Creates the hive file (and its missing folders) with the modes above,
// whatever the umask; an existing file is left alone. Call inside the
// hive's FileIdentity.
Status CreateHiveFile(const HiveFile& file);

// Whether this thread's identity may write the file and, for the journal,
// its folder.
bool CanWrite(const std::string& path);

// SQLite's rollback journal beside the hive file.
std::string JournalPath(const std::string& path);
bool Exists(const std::string& path);

}  // namespace quorvane::platform::registry_detail
