#pragma once
// One open hive file: an SQLite connection in rollback-journal mode with a
// busy timeout, so that several processes can write the same hive at once.
// Every use of the connection that may touch files (open, statements,
// transactions, close) runs inside the hive's FileIdentity, so another
// account's hive is read and written only as that account.
// Used only inside platform/registry.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/registry/HiveFileSystem.h"

namespace quorvane::platform::registry_detail {

enum class OpenMode { Read, Write };

class HiveDatabase;

// A prepared statement, finalized on destruction; for its whole life the
// thread acts as the hive's account. A failed prepare or bind shows up as
// the result of Step().
class Statement {
 public:
  Statement(HiveDatabase& hive, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& BindText(int index, std::string_view text);
  Statement& BindBlob(int index, const std::vector<std::uint8_t>& bytes);

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();

  std::int64_t Int(int column) const;
  std::string Text(int column) const;
  std::vector<std::uint8_t> Blob(int column) const;
  int ColumnType(int column) const;

 private:
  FileIdentity identity_;
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

class HiveDatabase {
 public:
  // Read mode never creates anything and always shows the last committed
  // state, also after a writer died inside a transaction (see HiveRecovery.h).
  static Result<std::shared_ptr<HiveDatabase>> Open(const HiveFile& file, OpenMode mode);
  ~HiveDatabase();
  HiveDatabase(const HiveDatabase&) = delete;
  HiveDatabase& operator=(const HiveDatabase&) = delete;

  sqlite3* db() const { return db_; }
  const std::string& path() const { return path_; }
  bool writable() const { return writable_; }
  // The account whose identity touches the files; unset for own hives.
  const std::optional<files::Account>& account() const { return account_; }
  // False for a read-only view of a file that no writer has set up yet:
  // such a hive holds nothing.
  bool hasTables() const { return hasTables_; }

  // "<file>: <SQLite message>" for the last failed call.
  Error LastError(std::string_view what) const;

  // Transactions nest: the outermost Begin takes the write lock
  // (BEGIN IMMEDIATE, waiting up to the busy timeout) and the outermost
  // Commit makes the changes visible. A nested one is a savepoint: its
  // Rollback undoes only its own changes.
  Status Begin();
  Status Commit();
  void Rollback();
  bool inTransaction() const { return depth_ > 0; }

 private:
  HiveDatabase(sqlite3* db, std::string path, bool writable, std::optional<files::Account> account)
      : db_(db), path_(std::move(path)), writable_(writable), account_(std::move(account)) {}
  static Result<std::shared_ptr<HiveDatabase>> Connect(const HiveFile& file, int flags, bool writable);
  static Result<std::shared_ptr<HiveDatabase>> OpenForReading(const HiveFile& file);
  Status Exec(const char* sql);
  void RollbackNow();
  Status PrepareSchema(const std::vector<std::string>& roots);

  sqlite3* db_;
  std::string path_;
  bool writable_;
  std::optional<files::Account> account_;
  bool hasTables_ = false;
  int depth_ = 0;
};

// One change: joins or begins a transaction and rolls it back unless
// Commit() was reached.
class ChangeScope {
 public:
  explicit ChangeScope(HiveDatabase& database) : database_(database), begun_(database.Begin()) {}
  ~ChangeScope() {
    if (begun_.ok() && !finished_) database_.Rollback();
  }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

  const Status& begun() const { return begun_; }
  Status Commit() {
    finished_ = true;
    return database_.Commit();
  }

 private:
  HiveDatabase& database_;
  Status begun_;
  bool finished_ = false;
};

}  // namespace quorvane::platform::registry_detail
