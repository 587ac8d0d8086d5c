/*
 * Opens a V4L2 node and checks that it captures video, then lists, selects and reads that node's
 * inputs and probes whether its streaming is taken. Every call goes through the DeviceHandle kept
 * from Open, whose Ioctl gives a negative errno on failure, so messages use strerror of its
 * negation.
 */
#include "platform/capture/V4l2Device.h"

#include <errno.h>
#include <linux/videodev2.h>

#include <cstring>

namespace quorvane::platform {
namespace {

constexpr std::uint32_t kMaxInputs = 64;
// A status with any of these bits set reports missing power, signal, lock, sync, equalizer or
// carrier, and PicturePresent then sees no picture.
constexpr std::uint32_t kNoPictureFlags = V4L2_IN_ST_NO_POWER | V4L2_IN_ST_NO_SIGNAL | V4L2_IN_ST_NO_H_LOCK |
                                          V4L2_IN_ST_NO_V_LOCK | V4L2_IN_ST_NO_STD_LOCK | V4L2_IN_ST_NO_SYNC |
                                          V4L2_IN_ST_NO_EQU | V4L2_IN_ST_NO_CARRIER;

// A fixed-size name field need not end in a NUL, so the copy stops at the first NUL or at `size`,
// whichever comes first.
std::string CString(const std::uint8_t* text, std::size_t size) {
  std::size_t n = 0;
  while (n < size && text[n]) ++n;
  return std::string(reinterpret_cast<const char*>(text), n);
}

}  // namespace

bool PicturePresent(std::uint32_t status) { return (status & kNoPictureFlags) == 0; }

Result<V4l2Device> V4l2Device::Open(std::shared_ptr<DeviceIo> io, const std::string& path) {
  const int handle = io->Open(path);
  if (handle < 0) return MakeError(OpenFailureMessage(*io, path, -handle));
  DeviceHandle owned(io, handle);
  v4l2_capability caps{};
  if (const int r = owned.Ioctl(VIDIOC_QUERYCAP, &caps); r < 0) {
    return MakeError(path + ": not a V4L2 device (VIDIOC_QUERYCAP: " + std::strerror(-r) + ")");
  }
  // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node alone; otherwise the
  // capabilities of the whole device are used.
  const std::uint32_t device_caps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
  if (!(device_caps & V4L2_CAP_VIDEO_CAPTURE)) return MakeError(path + ": not a video capture device");
  return V4l2Device(path, std::move(owned));
}

Result<std::vector<V4l2Input>> V4l2Device::Inputs() const {
  std::vector<V4l2Input> inputs;
  // Indices are asked in order until the driver answers EINVAL: a device with three inputs yields
  // 0 to 2 and stops at 3. The cap keeps a driver that never answers EINVAL from looping forever.
  for (std::uint32_t i = 0; i < kMaxInputs; ++i) {
    v4l2_input input{};
    input.index = i;
    const int r = handle_.Ioctl(VIDIOC_ENUMINPUT, &input);
    if (r == -EINVAL) break;  // past the last input
    if (r < 0) return MakeError(path_ + ": VIDIOC_ENUMINPUT failed: " + std::strerror(-r));
    inputs.push_back({input.index, CString(input.name, sizeof input.name), input.status, input.std});
  }
  if (inputs.empty()) return MakeError(path_ + ": the device has no video inputs");
  return inputs;
}

Status V4l2Device::SelectInput(std::uint32_t index) const {
  int value = static_cast<int>(index);
  const int r = handle_.Ioctl(VIDIOC_S_INPUT, &value);
  if (r == -EBUSY) return MakeError(path_ + ": input " + std::to_string(index) + " cannot be selected while another program streams");
  if (r < 0) return MakeError(path_ + ": VIDIOC_S_INPUT " + std::to_string(index) + " failed: " + std::strerror(-r));
  return Status::Ok();
}

Result<V4l2Input> V4l2Device::CurrentInput() const {
  int index = 0;
  if (const int r = handle_.Ioctl(VIDIOC_G_INPUT, &index); r < 0) {
    return MakeError(path_ + ": VIDIOC_G_INPUT failed: " + std::strerror(-r));
  }
  v4l2_input input{};
  // Only enumeration reports an input's name and status, so the selected index is looked up again
  // to get its current status.
  input.index = static_cast<std::uint32_t>(index);
  if (const int r = handle_.Ioctl(VIDIOC_ENUMINPUT, &input); r < 0) {
    return MakeError(path_ + ": VIDIOC_ENUMINPUT failed: " + std::strerror(-r));
  }
  return V4l2Input{input.index, CString(input.name, sizeof input.name), input.status, input.std};
}

Result<bool> V4l2Device::Occupied() const {
  // Asking for buffers is refused with EBUSY while another file handle owns
  // the streaming; buffers granted here are given back at once.
  v4l2_requestbuffers request{};
  request.count = 1;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  const int r = handle_.Ioctl(VIDIOC_REQBUFS, &request);
  if (r == -EBUSY) return true;
  if (r < 0) return false;  // no mmap streaming: nobody can hold it that way
  // A count of zero frees the buffers just granted, so this handle does not keep the streaming for
  // itself; a failure here is ignored.
  v4l2_requestbuffers release{};
  release.count = 0;
  release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  release.memory = V4L2_MEMORY_MMAP;
  (void)handle_.Ioctl(VIDIOC_REQBUFS, &release);
  return false;
}

}  // namespace quorvane::platform
