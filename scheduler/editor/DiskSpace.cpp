/*
 * Finds the file system a recording folder lies on and how long its free space lasts. Query climbs
 * from the folder to the nearest existing directory. It then keeps climbing while the device
 * number stays the same to find the mount point, and reads free space with statvfs. DiskRowFor
 * turns the result into the editor's row text.
 */
#include "scheduler/editor/DiskSpace.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>

#include "platform/paths/PathJoin.h"

namespace quorvane::scheduler {
namespace {

// The folder itself, or the nearest existing folder above it.
std::optional<std::string> ExistingFolder(std::string folder) {
  while (!folder.empty()) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return folder;
      // An existing path that is not a directory ends the search with nothing; its parents are not
      // tried.
      return std::nullopt;
    }
    if (folder == "/") break;
    folder = platform::ParentFolder(folder);
  }
  return std::nullopt;
}

// Walks up while the parent is on the same device: the mount point.
std::string MountPointOf(std::string folder) {
  struct stat here {};
  if (::stat(folder.c_str(), &here) != 0) return {};
  while (folder != "/") {
    const std::string parent = platform::ParentFolder(folder);
    struct stat up {};
    // A parent on another device means folder is the mount point; a failed stat also stops the
    // climb.
    if (parent.empty() || ::stat(parent.c_str(), &up) != 0 || up.st_dev != here.st_dev) break;
    folder = parent;
  }
  return folder;
}

}  // namespace

DiskQuery FileSystemDiskSpace::Query(const std::string& folder) const {
  DiskQuery query;
  // A relative path gets an empty query: no root and no free bytes.
  if (folder.empty() || folder.front() != '/') return query;
  const auto existing = ExistingFolder(folder);
  if (!existing) return query;
  query.root = MountPointOf(*existing);
  struct statvfs fs {};
  if (::statvfs(existing->c_str(), &fs) == 0) {
    query.freeBytes = static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
  }
  return query;
}

std::string AvailableTime(std::uint64_t freeBytes, int averageKbps) {
  const std::int64_t freeMegabytes = static_cast<std::int64_t>(freeBytes >> 20);
  // 8000 kbps >> 3 is 1000, and times 0.001 gives 1 MB per second, so 7200 MiB free lasts 7200 s,
  // shown as "2:0". Below 8 kbps the shift gives 0, so the result is empty.
  const double rate = (averageKbps >> 3) * 0.001;  // MB per second
  if (rate <= 0) return {};
  const auto seconds = static_cast<long long>(static_cast<double>(freeMegabytes) / rate);
  const long long days = seconds / 86400;
  const long long hours = seconds % 86400 / 3600;
  const long long minutes = seconds % 3600 / 60;
  char text[64];
  if (days > 0) {
    std::snprintf(text, sizeof text, "%lld  %lld:%lld", days, hours, minutes);
  } else {
    std::snprintf(text, sizeof text, "%lld:%lld", hours, minutes);
  }
  return text;
}

std::optional<DiskRow> DiskRowFor(std::string_view folder, int averageKbps, const DiskSpace& disks) {
  if (folder.empty()) return std::nullopt;
  const DiskQuery query = disks.Query(std::string(folder));
  DiskRow row;
  row.disk = query.root.empty() ? std::string(folder) : query.root;
  if (query.freeBytes) row.available = AvailableTime(*query.freeBytes, averageKbps);
  return row;
}

}  // namespace quorvane::scheduler
