#pragma once
// The video side of a real capture device through V4L2: its inputs
// (VIDIOC_ENUMINPUT), selecting one (VIDIOC_S_INPUT), whether a picture is
// present on the selected input (its status flags) and whether another
// process holds the device's streaming (buffers refused with EBUSY).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/capture/DeviceIo.h"

namespace quorvane::platform {

struct V4l2Input {
  std::uint32_t index = 0;
  std::string name;
  std::uint32_t status = 0;  // V4L2_IN_ST_* flags
  std::uint64_t standards = 0;
};

// No lock of any kind is reported missing: a picture is present.
bool PicturePresent(std::uint32_t status);

class V4l2Device {
 public:
  static Result<V4l2Device> Open(std::shared_ptr<DeviceIo> io, const std::string& path);

  const std::string& path() const { return path_; }
  // At most 64 inputs are listed.
  Result<std::vector<V4l2Input>> Inputs() const;
  Status SelectInput(std::uint32_t index) const;
  // The selected input with its current status.
  Result<V4l2Input> CurrentInput() const;
  Result<bool> Occupied() const;

 private:
  V4l2Device(std::string path, DeviceHandle handle) : path_(std::move(path)), handle_(std::move(handle)) {}

  std::string path_;
  DeviceHandle handle_;
};

}  // namespace quorvane::platform
