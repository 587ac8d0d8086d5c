#pragma once
// The last committed state of a hive that this account may read but not
// write, while a rollback journal lies beside the file.
//
// A writer that dies inside a transaction leaves the file partly changed
// and the journal that undoes it ("hot"). SQLite rolls a hot journal back
// only through a connection that may write the file and delete the journal;
// a read-only connection fails instead, until some writer comes along. So
// such a reader copies file and journal, under the same shared lock an
// SQLite reader takes (no writer changes the file meanwhile), into a
// private folder; SQLite rolls the copy back, and the result is read from
// memory. A journal of a live writer rolls back to the very same content,
// since that writer cannot touch the file while the lock is held.
// Used only inside platform/registry.

#include <sqlite3.h>

#include <string>

#include "platform/base/Result.h"

namespace quorvane::platform::registry_detail {

// An in-memory database holding the committed content of the hive file;
// the caller owns (and closes) it. busyTimeoutMs: how long a writer may hold
// the file before the reader gives up.
Result<sqlite3*> ReadCommittedCopy(const std::string& path, int busyTimeoutMs);

}  // namespace quorvane::platform::registry_detail
