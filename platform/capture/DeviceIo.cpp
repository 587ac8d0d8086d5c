/*
 * Binds DeviceIo to the real system calls and turns failed opens into readable messages. Each call
 * retries on EINTR and reports -errno, so callers handle one error convention; OwnerGroup supplies
 * the group name that OpenFailureMessage puts into permission errors.
 */
#include "platform/capture/DeviceIo.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace quorvane::platform {
namespace {

class SystemIo final : public DeviceIo {
 public:
  int Open(const std::string& path) override {
    // O_NONBLOCK makes reads answer -EAGAIN instead of waiting; O_CLOEXEC keeps the node out of
    // child processes.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -errno;
    struct stat st {};
    // A regular file or directory opened here is closed again and reported as -ENODEV.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
      ::close(fd);
      return -ENODEV;
    }
    return fd;
  }
  void Close(int handle) override { ::close(handle); }
  int Ioctl(int handle, unsigned long request, void* arg) override {
    int r;
    do {
      r = ::ioctl(handle, request, arg);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : r;
  }
  ssize_t Read(int handle, void* buffer, std::size_t size) override {
    ssize_t r;
    do {
      r = ::read(handle, buffer, size);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : r;
  }
  ssize_t Write(int handle, const void* buffer, std::size_t size) override {
    ssize_t r;
    do {
      r = ::write(handle, buffer, size);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : r;
  }
  std::string OwnerGroup(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    // A group the database does not know, or a lookup error, gives the numeric gid as text, such
    // as "1001".
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
      return std::to_string(st.st_gid);
    }
    return found->gr_name;
  }
};

std::string FromEnv(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset and gives the fallback.
  return value && *value ? value : fallback;
}

}  // namespace

std::shared_ptr<DeviceIo> SystemDeviceIo() { return std::make_shared<SystemIo>(); }

std::string DeviceRoot() { return FromEnv("QUORVANE_DEV_ROOT", "/dev"); }
std::string SysfsRoot() { return FromEnv("QUORVANE_SYSFS_ROOT", "/sys"); }

std::string OpenFailureMessage(DeviceIo& io, const std::string& path, int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
      return path + ": no such device (unplugged, or its driver is not loaded)";
    case EACCES:
    case EPERM: {
      const std::string group = io.OwnerGroup(path);
      return path + ": permission denied; " +
             (group.empty() || group == "root" ? std::string("no group grants access")
                                               : "add your account to the group '" + group + "'") +
             " or install the udev rule 60-quorvane-ir.rules from docs/hardware.md, then log in again";
    }
    case EBUSY:
      return path + ": the device is busy (another program holds it)";
    // ENODEV here comes from Open's character-device check.
    case ENODEV:
      return path + ": not a device node";
    default:
      // Any other errno falls back to the system's text for it.
      return path + ": cannot open: " + std::strerror(error);
  }
}

}  // namespace quorvane::platform
