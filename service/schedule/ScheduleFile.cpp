/*
 * Reads and writes the schedule XML document on behalf of an owning account. Each file operation
 * first switches to the owner with an ActingAs guard and returns the guard's error when that
 * fails. Load parses the file under a size limit and sorts each child node into accepted records
 * or refusal messages. Save builds the bytes with Format and hands them to Write, which writes
 * durably through a side file. MoveAside renames a refused file to a stamped name without
 * overwriting, and CheckScheduleXML creates missing folders and an empty file only when nothing
 * exists at the path.
 */
#include "service/schedule/ScheduleFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/files/DurableWrite.h"
#include "platform/xml/XmlDocument.h"

namespace TESKTV::SCHEDULE {

namespace platform = quorvane::platform;
namespace xml = quorvane::platform::xml;
namespace files = quorvane::platform::files;
namespace fs = std::filesystem;

namespace {

constexpr mode_t kFileMode = 0644;
constexpr mode_t kFolderMode = 0755;

// Reads errno when called, so it must be built right after the failing call, before anything else
// can change errno.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// A null pointer makes the guard act as the process's own account; the pointer points into the
// optional, which must outlive the guard.
const files::Account* OwnerOf(const std::optional<files::Account>& owner) { return owner ? &*owner : nullptr; }

// Only the last path component gets "back" appended: "/h/q/u.xml" gives "u.xmlback".
std::string BackName(const std::string& path) { return fs::path(path).filename().string() + "back"; }

// Projects any container of records to a list of pointers, so both vector overloads of Save share
// the span version; the pointers stay valid only while `records` lives.
template <class Container, class Pointer>
std::vector<const ScheduleProgram*> Pointers(const Container& records, Pointer pointer) {
  std::vector<const ScheduleProgram*> list;
  list.reserve(records.size());
  for (const auto& record : records) list.push_back(pointer(record));
  return list;
}

}  // namespace

ScheduleFile::ScheduleFile(std::string path, std::optional<files::Account> owner)
    : path_(std::move(path)), owner_(std::move(owner)) {}

platform::Result<ScheduleFileContents> ScheduleFile::Load() const {
  // The guard lives until return, so the whole parse runs with the owner's rights.
  const files::ActingAs actingAs(OwnerOf(owner_));
  if (!actingAs.status()) return actingAs.status().error();
  xml::ParseOptions options;
  // Uses the same limit Write enforces, so anything Save wrote can be read back.
  options.maxBytes = kMaxScheduleFileBytes;
  platform::Result<xml::Document> document = xml::Document::ParseFile(path_, options);
  if (!document) return document.error();
  const xml::Node root = document->Root();
  if (root.Name() != "schedules") {
    return platform::MakeError(path_ + ": document element is \"" + root.Name() + "\", not \"schedules\"");
  }
  ScheduleFileContents contents;
  // A node that FromNode rejects does not fail the load; its message lands in `refused` and the
  // other nodes are still kept.
  for (const xml::Node& node : root.Children()) {
    platform::Result<ScheduleProgram> record = ScheduleProgram::FromNode(node);
    if (record) {
      contents.records.push_back(std::move(*record));
    } else {
      contents.refused.push_back(record.error().message);
    }
  }
  return contents;
}

platform::Result<std::string> ScheduleFile::Format(std::span<const ScheduleProgram* const> records) {
  xml::Document document;
  xml::Node root = document.CreateRoot("schedules");
  if (root.IsNull()) return platform::MakeError("cannot create the schedule document");
  for (const ScheduleProgram* record : records) {
    // Null entries are skipped without error, so a span with gaps still formats.
    if (record != nullptr) record->AppendToNode(root);
  }
  xml::SaveFormat format;
  format.encoding = "utf-8";
  format.indentUnit = "\t";
  return document.Serialize(format);
}

platform::Status ScheduleFile::Save(std::span<const ScheduleProgram* const> records) const {
  platform::Result<std::string> bytes = Format(records);
  if (!bytes) return bytes.error();
  return Write(*bytes);
}

platform::Status ScheduleFile::Write(std::string_view bytes) const {
  // Checked before switching accounts, so an oversized document touches no file at all.
  if (bytes.size() > kMaxScheduleFileBytes) {
    return platform::MakeError(path_ + ": the schedules would take " + std::to_string(bytes.size()) +
                               " bytes, more than the " + std::to_string(kMaxScheduleFileBytes) + " the file may hold");
  }
  const files::ActingAs actingAs(OwnerOf(owner_));
  if (!actingAs.status()) return actingAs.status();
  files::DurableWriteOptions options;
  options.mode = kFileMode;
  options.keepMode = true;
  options.sideName = BackName(path_);
  return files::WriteFileDurably(path_, bytes, options);
}

platform::Result<std::string> ScheduleFile::MoveAside(std::int64_t now) const {
  const files::ActingAs actingAs(OwnerOf(owner_));
  if (!actingAs.status()) return actingAs.status().error();
  // If localtime_r fails, the stamp keeps "unknown-time" and the move still proceeds.
  const std::time_t seconds = static_cast<std::time_t>(now);
  std::tm local{};
  char stamp[32] = "unknown-time";
  if (::localtime_r(&seconds, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path_ + ".refused-" + stamp;
  // Tries the base name, then "<base>-1" up to "<base>-99", so a second refusal within the same
  // second gets "-1".
  for (int number = 0; number < 100; ++number) {
    const std::string aside = number == 0 ? base : base + "-" + std::to_string(number);
    // Never over an earlier copy.
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      // Syncing the folder makes the rename itself survive a crash.
      files::SyncFolderOf(path_);
      return aside;
    }
    if (errno != EEXIST) return platform::MakeError(Errno("cannot move " + path_ + " aside"));
  }
  return platform::MakeError("cannot move " + path_ + " aside: too many earlier copies");
}

platform::Status ScheduleFile::Save(const std::vector<ScheduleProgram>& records) const {
  const auto list = Pointers(records, [](const ScheduleProgram& r) { return &r; });
  return Save(std::span<const ScheduleProgram* const>(list));
}

platform::Status ScheduleFile::Save(const std::vector<std::unique_ptr<ScheduleProgram>>& records) const {
  const auto list = Pointers(records, [](const std::unique_ptr<ScheduleProgram>& r) { return r.get(); });
  return Save(std::span<const ScheduleProgram* const>(list));
}

platform::Status CheckScheduleXML(const std::string& path, const std::optional<files::Account>& owner) {
  const files::ActingAs actingAs(OwnerOf(owner));
  if (!actingAs.status()) return actingAs.status();
  struct stat info {};
  // lstat, so a link at the path counts as existing and is left alone rather than followed.
  if (::lstat(path.c_str(), &info) == 0) return platform::Status::Ok();
  if (errno != ENOENT) return platform::MakeError(Errno("cannot look at " + path));

  // Folders from the nearest existing one down to the file's own; as the
  // owner, only where the owner may create them.
  std::vector<fs::path> missing;
  // Walks upward until a folder exists or the path runs out; with only "/h" existing,
  // "/h/a/b/u.xml" collects "/h/a/b" and then "/h/a".
  for (fs::path folder = fs::path(path).parent_path(); !folder.empty() && ::lstat(folder.c_str(), &info) != 0;
       folder = folder.parent_path()) {
    missing.push_back(folder);
  }
  // Created in reverse order, parent first, because mkdir makes one level at a time.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is tolerated because the folder may appear between the lstat walk and this call.
    if (::mkdir(it->c_str(), kFolderMode) != 0 && errno != EEXIST) {
      return platform::MakeError(Errno("cannot create folder " + it->string()));
    }
  }
  files::DurableWriteOptions options;
  options.mode = kFileMode;
  options.sideName = BackName(path);
  // onlyWhenMissing keeps a file that appeared after the lstat above from being replaced.
  options.onlyWhenMissing = true;
  return files::WriteFileDurably(path, kEmptyScheduleFile, options);
}

}  // namespace TESKTV::SCHEDULE
