#pragma once
// The capture device component for a real device: video through V4L2, IR
// through the kernel IR device paired with it (IrPairing). Failures are
// HRESULTs at the interface; the reason of the last one, worded for a
// person, is kept in LastError() and written once to the debug output.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/CaptureApi.h"
#include "platform/capture/CaptureComponent.h"
#include "platform/capture/DeviceIo.h"
#include "platform/capture/LircDevice.h"
#include "platform/capture/V4l2Device.h"

namespace quorvane::platform {

struct V4l2CaptureSetup {
  std::shared_ptr<DeviceIo> io;
  std::string sysfs_root = "/sys";
  std::string dev_root = "/dev";
  std::string ir_setting;  // the IrDevice setting; "" pairs by USB device
};

class V4l2CaptureApi final : public CaptureComponent {
 public:
  // Starts with one reference, owned by the caller.
  explicit V4l2CaptureApi(V4l2CaptureSetup setup);

  HRESULT Init(const CaptureFilter* filter) override;
  HRESULT SetFuncMode(std::int32_t mode) override;
  HRESULT SetInputSource(std::int32_t input) override;
  HRESULT DetectInputVideoFmt(std::int32_t* locked, std::int32_t* format) override;
  HRESULT IsDeviceOccupied(std::int32_t* occupied) override;

  HRESULT IRInit(const CaptureFilter* filter) override;
  HRESULT StartLearning() override;
  HRESULT GetLearnedCode(std::uint8_t* buffer, std::uint16_t size) override;
  HRESULT SendIRCode(const std::uint8_t* code, std::int32_t length) override;
  // The same key by durations, and RC-5/RC-6 presses whatever their toggle.
  HRESULT CompareCode(const std::uint8_t* a, std::int32_t size_a, const std::uint8_t* b, std::int32_t size_b,
                      std::int32_t* same) override;

  const std::string& LastError() const { return last_error_; }
  // The paired IR device's node, after IRInit.
  std::string IrDevicePath() const { return lirc_ ? lirc_->path() : ""; }

 private:
  ~V4l2CaptureApi() override;
  HRESULT Fail(HRESULT hr, std::string message);
  Result<std::string> VideoPath(const CaptureFilter* filter) const;

  V4l2CaptureSetup setup_;
  std::optional<V4l2Device> video_;
  std::vector<V4l2Input> inputs_;
  std::optional<LircDevice> lirc_;
  bool learning_ = false;
  std::int32_t func_mode_ = 0;
  std::string last_error_;
};

// The component for a V4L2 capture filter on this machine's devices.
HRESULT CreateV4l2CaptureApi(ITeskUSBHDAPI** api);

}  // namespace quorvane::platform
