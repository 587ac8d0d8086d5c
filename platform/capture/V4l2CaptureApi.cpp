/*
 * Implements the capture component for a real device. Init opens the V4L2 node named by the filter
 * and caches its inputs. IRInit opens the kernel IR device paired with that video node. Learning
 * is StartLearning followed by repeated GetLearnedCode calls until a press encodes. Failures pass
 * through Fail, which keeps the message in last_error_ and writes it to debug output before
 * returning the HRESULT. IRInit and the destructor switch the receiver out of learning mode.
 */
#include "platform/capture/V4l2CaptureApi.h"

#include <linux/videodev2.h>

#include <algorithm>

#include "platform/capture/IrPairing.h"
#include "platform/capture/IrProtocol.h"
#include "platform/debug/DebugOutput.h"

namespace quorvane::platform {
namespace {

// These are the format values DetectInputVideoFmt reports; 0 means no picture.
constexpr std::int32_t kFormat525 = 1;  // 60-field standards (NTSC and kin)
constexpr std::int32_t kFormat625 = 2;  // 50-field standards (PAL, SECAM)

}  // namespace

V4l2CaptureApi::V4l2CaptureApi(V4l2CaptureSetup setup) : setup_(std::move(setup)) {}

// Switches the IR receiver back to narrow-band if learning was left on.
V4l2CaptureApi::~V4l2CaptureApi() {
  if (lirc_) lirc_->StopReceiving();
}

HRESULT V4l2CaptureApi::Fail(HRESULT hr, std::string message) {
  last_error_ = std::move(message);
  DebugOutput("[capture] " + last_error_);
  return hr;
}

// Keeps only the last path component and re-roots it. For example, "/dev/video2" with dev_root
// "/tmp/dev" gives "/tmp/dev/video2", while "/dev/vbi0" is rejected.
Result<std::string> V4l2CaptureApi::VideoPath(const CaptureFilter* filter) const {
  if (filter->device.backend != CaptureBackend::kV4l2) return MakeError("not a V4L2 capture device");
  // The finder names the node as /dev/videoN; the node itself is looked
  // for under the device root.
  const std::string& location = filter->device.location;
  const auto slash = location.rfind('/');
  const std::string node = slash == std::string::npos ? location : location.substr(slash + 1);
  if (node.rfind("video", 0) != 0) return MakeError("capture device " + location + " is no video node");
  return setup_.dev_root + "/" + node;
}

HRESULT V4l2CaptureApi::Init(const CaptureFilter* filter) {
  // Everything is reset before any check, so a failed Init leaves no device, and the video calls
  // return E_UNEXPECTED.
  video_.reset();
  inputs_.clear();
  if (!filter) return E_POINTER;
  auto path = VideoPath(filter);
  if (!path.ok()) return Fail(E_INVALIDARG, path.error().message);
  auto device = V4l2Device::Open(setup_.io, *path);
  if (!device.ok()) return Fail(E_FAIL, device.error().message);
  auto inputs = device->Inputs();
  if (!inputs.ok()) return Fail(E_FAIL, inputs.error().message);
  inputs_ = std::move(*inputs);
  video_.emplace(std::move(*device));
  return S_OK;
}

HRESULT V4l2CaptureApi::SetFuncMode(std::int32_t mode) {
  if (!video_) return E_UNEXPECTED;
  if (mode != 0 && mode != 1) return E_INVALIDARG;
  func_mode_ = mode;
  return S_OK;
}

HRESULT V4l2CaptureApi::SetInputSource(std::int32_t input) {
  if (!video_) return E_UNEXPECTED;
  // The caller's numbers start at 1 and map to inputs_[input-1].index, which is the driver's own
  // input index.
  if (input < 1 || static_cast<std::size_t>(input) > inputs_.size()) {
    return Fail(E_INVALIDARG, video_->path() + ": input " + std::to_string(input) + " does not exist (1.." +
                                  std::to_string(inputs_.size()) + ")");
  }
  if (Status s = video_->SelectInput(inputs_[static_cast<std::size_t>(input) - 1].index); !s) {
    return Fail(E_FAIL, s.error().message);
  }
  return S_OK;
}

HRESULT V4l2CaptureApi::DetectInputVideoFmt(std::int32_t* locked, std::int32_t* format) {
  if (!locked || !format) return E_POINTER;
  if (!video_) return E_UNEXPECTED;
  auto input = video_->CurrentInput();
  if (!input.ok()) return Fail(E_FAIL, input.error().message);
  const bool picture = PicturePresent(input->status);
  *locked = picture ? 1 : 0;
  *format = !picture ? 0 : ((input->standards & V4L2_STD_625_50) && !(input->standards & V4L2_STD_525_60))
                               ? kFormat625
                               : kFormat525;
  return S_OK;
}

HRESULT V4l2CaptureApi::IsDeviceOccupied(std::int32_t* occupied) {
  if (!occupied) return E_POINTER;
  if (!video_) return E_UNEXPECTED;
  auto busy = video_->Occupied();
  if (!busy.ok()) return Fail(E_FAIL, busy.error().message);
  *occupied = *busy ? 1 : 0;
  return S_OK;
}

HRESULT V4l2CaptureApi::IRInit(const CaptureFilter* filter) {
  // The old device is dropped before anything can fail, so a failed IRInit leaves no IR device.
  if (lirc_) lirc_->StopReceiving();
  lirc_.reset();
  learning_ = false;
  if (!filter) return E_POINTER;
  auto video = VideoPath(filter);
  if (!video.ok()) return Fail(E_INVALIDARG, video.error().message);
  // For example, "video2" is the name PairedLircPath uses together with the IrDevice setting.
  const std::string node = video->substr(video->rfind('/') + 1);
  auto path = PairedLircPath(setup_.sysfs_root, setup_.dev_root, node, setup_.ir_setting);
  if (!path.ok()) return Fail(E_FAIL, path.error().message);
  auto lirc = LircDevice::Open(setup_.io, *path);
  if (!lirc.ok()) return Fail(E_FAIL, lirc.error().message);
  lirc_.emplace(std::move(*lirc));
  return S_OK;
}

HRESULT V4l2CaptureApi::StartLearning() {
  if (!lirc_) return E_UNEXPECTED;
  if (Status s = lirc_->StartReceiving(); !s) return Fail(E_FAIL, s.error().message);
  learning_ = true;
  return S_OK;
}

HRESULT V4l2CaptureApi::GetLearnedCode(std::uint8_t* buffer, std::uint16_t size) {
  if (!buffer) return E_POINTER;
  if (size < kIrCodeSize) return E_INVALIDARG;
  if (!lirc_) return E_UNEXPECTED;
  // The no-code bytes are returned when not learning, when no press is complete, and when a press
  // cannot be encoded.
  IrCodeBytes bytes = NoCapturedCode();
  if (learning_) {
    auto press = lirc_->Poll();
    if (!press.ok()) return Fail(E_FAIL, press.error().message);
    if (press->has_value()) {
      // A press too long for the code's 248 durations is no key: keep waiting.
      if (auto encoded = EncodeIrCode(**press); encoded.ok()) {
        bytes = *encoded;
        // Learning ends at the first encoded press; later calls return no code until StartLearning
        // is called again.
        learning_ = false;
        lirc_->StopReceiving();
      }
    }
  }
  std::copy(bytes.begin(), bytes.end(), buffer);
  return S_OK;
}

HRESULT V4l2CaptureApi::SendIRCode(const std::uint8_t* code, std::int32_t length) {
  if (!code) return E_POINTER;
  if (length != static_cast<std::int32_t>(kIrCodeSize)) return E_INVALIDARG;
  if (!lirc_) return E_UNEXPECTED;
  auto decoded = DecodeIrCode(std::span(code, kIrCodeSize));
  // An empty key slot is no code to send.
  if (!decoded.ok()) return E_INVALIDARG;
  if (Status s = lirc_->Send(*decoded); !s) return Fail(E_FAIL, s.error().message);
  return S_OK;
}

HRESULT V4l2CaptureApi::CompareCode(const std::uint8_t* a, std::int32_t size_a, const std::uint8_t* b,
                                    std::int32_t size_b, std::int32_t* same) {
  if (!a || !b || !same) return E_POINTER;
  // Needs neither Init nor IRInit. Unlike the simulator component, this comparison ignores the
  // RC-5/RC-6 toggle bit.
  if (size_a < 0 || size_b < 0) return E_INVALIDARG;
  *same = SameKeyIgnoringToggle(std::span(a, static_cast<std::size_t>(size_a)),
                                std::span(b, static_cast<std::size_t>(size_b)))
              ? 1
              : 0;
  return S_OK;
}

HRESULT CreateV4l2CaptureApi(ITeskUSBHDAPI** api) {
  if (!api) return E_POINTER;
  *api = new V4l2CaptureApi({SystemDeviceIo(), SysfsRoot(), DeviceRoot(), IrDeviceSetting()});
  return S_OK;
}

}  // namespace quorvane::platform
