#pragma once
// The few system calls the kernel-IR and V4L2 backend makes on device
// nodes, behind an interface so that tests drive the backend with a fake
// device instead of hardware. Calls answer 0 / a byte count on success and
// -errno on failure, as the kernel does.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

namespace quorvane::platform {

class DeviceIo {
 public:
  virtual ~DeviceIo() = default;
  // Opens a character device read-write and non-blocking; a path that is
  // no character device is refused with -ENODEV. A handle >= 0 or -errno.
  virtual int Open(const std::string& path) = 0;
  virtual void Close(int handle) = 0;
  virtual int Ioctl(int handle, unsigned long request, void* arg) = 0;
  // Never blocks: -EAGAIN when nothing is waiting.
  virtual ssize_t Read(int handle, void* buffer, std::size_t size) = 0;
  virtual ssize_t Write(int handle, const void* buffer, std::size_t size) = 0;
  // The name of the group owning the node ("" when unknown), for messages
  // about missing permissions.
  virtual std::string OwnerGroup(const std::string& path) = 0;
};

// The real system calls.
std::shared_ptr<DeviceIo> SystemDeviceIo();

// An open device node, closed when it goes.
class DeviceHandle {
 public:
  DeviceHandle() = default;
  DeviceHandle(std::shared_ptr<DeviceIo> io, int handle) : io_(std::move(io)), handle_(handle) {}
  DeviceHandle(DeviceHandle&& other) noexcept : io_(std::move(other.io_)), handle_(other.handle_) {
    other.handle_ = -1;
  }
  DeviceHandle& operator=(DeviceHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      io_ = std::move(other.io_);
      handle_ = other.handle_;
      other.handle_ = -1;
    }
    return *this;
  }
  DeviceHandle(const DeviceHandle&) = delete;
  DeviceHandle& operator=(const DeviceHandle&) = delete;
  ~DeviceHandle() { Reset(); }

  bool Valid() const { return io_ && handle_ >= 0; }
  int Ioctl(unsigned long request, void* arg) const { return io_->Ioctl(handle_, request, arg); }
  ssize_t Read(void* buffer, std::size_t size) const { return io_->Read(handle_, buffer, size); }
  ssize_t Write(const void* buffer, std::size_t size) const { return io_->Write(handle_, buffer, size); }
  void Reset() {
    if (Valid()) io_->Close(handle_);
    handle_ = -1;
  }

 private:
  std::shared_ptr<DeviceIo> io_;
  int handle_ = -1;
};

// Where device nodes and sysfs live: $QUORVANE_DEV_ROOT (else "/dev") and
// $QUORVANE_SYSFS_ROOT (else "/sys").
std::string DeviceRoot();
std::string SysfsRoot();

// A clear one-line message for a failed open of `path`: a missing node,
// missing permissions (naming the owning group and the udev rule), or a
// busy device.
std::string OpenFailureMessage(DeviceIo& io, const std::string& path, int error);

}  // namespace quorvane::platform
