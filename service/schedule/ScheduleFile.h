#pragma once
// The user's schedule file: every record of the list as one XML document.
// Saving never loses the file: the new content is written completely to
// the "back" file beside it (the name followed by "back"), flushed to the
// disk, and only then renamed over the schedule file in one step. When the
// back file cannot be written, the schedule file stays as it was.
//
// The file lives in its owner's folders. A service running as root reads
// and writes it as the owner (platform/files ActingAs), so a link the owner
// planted there is followed with the owner's rights only, and what is
// created belongs to the owner without any change of owner by path.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/files/AccountIdentity.h"
#include "service/schedule/ScheduleProgram.h"

namespace TESKTV::SCHEDULE {

struct ScheduleFileContents {
  // Records in document order, as read (not yet validated).
  std::vector<ScheduleProgram> records;
  // Why each refused node was left out (a date and time that is not a
  // valid local time).
  std::vector<std::string> refused;
};

class ScheduleFile {
 public:
  // `owner`: the account whose file it is; none for the process's own.
  explicit ScheduleFile(std::string path, std::optional<quorvane::platform::files::Account> owner = std::nullopt);

  const std::string& Path() const { return path_; }
  std::string BackPath() const { return path_ + "back"; }

  // Fails when the file cannot be read, is not well-formed XML, or its
  // document element is not `schedules`. Every element child of the root
  // becomes a record, whatever its name.
  quorvane::platform::Result<ScheduleFileContents> Load() const;

  // Refuses (and writes nothing) when the document would be larger than
  // the reader takes.
  quorvane::platform::Status Save(std::span<const ScheduleProgram* const> records) const;
  quorvane::platform::Status Save(const std::vector<ScheduleProgram>& records) const;
  quorvane::platform::Status Save(const std::vector<std::unique_ptr<ScheduleProgram>>& records) const;

  // Keeps a file the loader refused, or one whose nodes it left out, under a
  // dated name beside it ("<name>.refused-YYYYMMDD-HHMMSS", numbered when
  // taken), so that the next save cannot destroy what it held. The path it
  // was moved to.
  quorvane::platform::Result<std::string> MoveAside(std::int64_t now) const;

  // Writes bytes made by Format (as the owner), refusing more than the
  // loader reads.
  quorvane::platform::Status Write(std::string_view bytes) const;

  // The exact bytes Save writes.
  static quorvane::platform::Result<std::string> Format(std::span<const ScheduleProgram* const> records);

 private:
  std::string path_;
  std::optional<quorvane::platform::files::Account> owner_;
};

// The largest schedule file the loader reads, and so the largest one Save
// writes.
inline constexpr std::size_t kMaxScheduleFileBytes = 16 * 1024 * 1024;

// The content of a fresh schedule file: the declaration, then an empty
// `schedules` element over two lines.
inline constexpr std::string_view kEmptyScheduleFile =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<schedules>\n</schedules>\n";

// When nothing exists at `path`, creates the missing folders and a fresh
// schedule file there; anything already there is left alone. With an
// owner, everything is done as the owner.
quorvane::platform::Status CheckScheduleXML(const std::string& path,
                                           const std::optional<quorvane::platform::files::Account>& owner = std::nullopt);

}  // namespace TESKTV::SCHEDULE
