#pragma once
// The editor's disk row: which file system a recording folder lies on and
// how many hours of recording its free space holds at the schedule's
// average bit rate. The file system is asked through DiskSpace so that
// tests can say how much is free.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::scheduler {

struct DiskQuery {
  std::string root;                     // mount point of the folder's file system; empty when unknown
  std::optional<std::uint64_t> freeBytes;  // free to the user; nothing when the query failed
};

class DiskSpace {
 public:
  virtual ~DiskSpace() = default;
  virtual DiskQuery Query(const std::string& folder) const = 0;
};

// statvfs on the folder (or, for a folder not made yet, the nearest
// existing one above it): blocks available to unprivileged users.
class FileSystemDiskSpace final : public DiskSpace {
 public:
  DiskQuery Query(const std::string& folder) const override;
};

struct DiskRow {
  std::string disk;       // the file system's mount point (the folder when unknown)
  std::string available;  // "d  h:m" or "h:m"; empty when unknown
  bool operator==(const DiskRow&) const = default;
};

// The recording time `freeBytes` hold at `averageKbps`: free space in whole
// MiB divided by (averageKbps >> 3) / 1000 MB per second, shown as
// "%d  %d:%d" (days, two blanks, hours, minutes) when a day or more, else
// "%d:%d"; no zero padding. Empty for a rate of 0 or less.
std::string AvailableTime(std::uint64_t freeBytes, int averageKbps);

// The row for a folder; nothing for an empty folder (the row is then left
// as it was).
std::optional<DiskRow> DiskRowFor(std::string_view folder, int averageKbps, const DiskSpace& disks);

}  // namespace quorvane::scheduler
