#include "platform/registry/HiveRecovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/files/UniqueFd.h"
#include "platform/registry/HiveFileSystem.h"

namespace quorvane::platform::registry_detail {
namespace {

// SQLite's lock bytes on Unix: a reader holds a read lock on the shared
// range, taken while it holds a read lock on the pending byte; a writer
// needs a write lock on the whole shared range before it changes the file.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

Error ErrnoError(const std::string& what) { return MakeError(what + ": " + std::strerror(errno)); }

// Open-file-description locks meet SQLite's own locks (of this and other
// processes) in the same byte ranges, but closing this descriptor cannot
// drop the locks of this process's SQLite connections, as it would with
// process-wide locks.
bool TryLock(int fd, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

Status TakeSharedLock(int fd, const std::string& path, int busyTimeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    bool shared = false;
    int error = 0;
    if (TryLock(fd, F_RDLCK, kPendingByte, 1)) {
      shared = TryLock(fd, F_RDLCK, kSharedFirst, kSharedSize);
      error = errno;
      TryLock(fd, F_UNLCK, kPendingByte, 1);
    } else {
      error = errno;
    }
    if (shared) return Status::Ok();
    if (error != EAGAIN && error != EACCES) {
      errno = error;
      return ErrnoError("cannot lock " + path);
    }
    if (std::chrono::steady_clock::now() >= deadline) return MakeError(path + ": database is locked");
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

Result<UniqueFd> OpenRegular(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.Valid()) return ErrnoError("cannot open " + path);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return ErrnoError("cannot read " + path);
  if (!S_ISREG(info.st_mode)) return MakeError(path + ": not a regular file");
  return fd;
}

Status CopyInto(int source, const std::string& sourcePath, const std::string& target) {
  UniqueFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.Valid()) return ErrnoError("cannot create " + target);
  char buffer[65536];
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(source, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoError("cannot read " + sourcePath);
    }
    if (n == 0) return Status::Ok();
    for (ssize_t done = 0; done < n;) {
      const ssize_t written = ::write(out.Get(), buffer + done, static_cast<std::size_t>(n - done));
      if (written < 0) {
        if (errno == EINTR) continue;
        return ErrnoError("cannot write " + target);
      }
      done += written;
    }
    offset += n;
  }
}

// A folder only this account can enter, removed with its two files.
class PrivateFolder {
 public:
  static Result<PrivateFolder> Create() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/quorvane-hive-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return ErrnoError("cannot create a private folder in /tmp");
    return PrivateFolder(std::move(pattern));
  }
  PrivateFolder(PrivateFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  ~PrivateFolder() {
    if (path_.empty()) return;
    ::unlink(Database().c_str());
    ::unlink(JournalPath(Database()).c_str());
    ::rmdir(path_.c_str());
  }
  std::string Database() const { return path_ + "/hive.db"; }

 private:
  explicit PrivateFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close_v2(db); }
  Error Failure(const std::string& what) const {
    return MakeError(what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string()));
  }
};

}  // namespace

Result<sqlite3*> ReadCommittedCopy(const std::string& path, int busyTimeoutMs) {
  auto folder = PrivateFolder::Create();
  if (!folder) return folder.error();
  {
    auto source = OpenRegular(path);
    if (!source) return source.error();
    Status locked = TakeSharedLock(source->Get(), path, busyTimeoutMs);
    if (!locked) return locked.error();
    Status copied = CopyInto(source->Get(), path, folder->Database());
    if (!copied) return copied.error();
    // Without a journal the copy is already the committed state. A live
    // writer may delete its journal at any time when it rolls back.
    auto journal = OpenRegular(JournalPath(path));
    if (journal) {
      copied = CopyInto(journal->Get(), JournalPath(path), JournalPath(folder->Database()));
      if (!copied) return copied.error();
    } else if (Exists(JournalPath(path))) {
      return journal.error();
    }
  }  // closing the descriptor releases the lock

  Connection copy;
  if (sqlite3_open_v2(folder->Database().c_str(), &copy.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    return copy.Failure(path + ": cannot open a copy");
  }
  Connection memory;
  if (sqlite3_open_v2(":memory:", &memory.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    return memory.Failure(path + ": cannot open memory");
  }
  // Reading the copy makes SQLite roll its journal back first.
  sqlite3_backup* backup = sqlite3_backup_init(memory.db, "main", copy.db, "main");
  if (!backup) return memory.Failure(path + ": cannot read a copy");
  const int stepped = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) return copy.Failure(path + ": cannot read a copy");
  return std::exchange(memory.db, nullptr);
}

}  // namespace quorvane::platform::registry_detail
