#pragma once
// The capture device as the learning and test pages hold it while they are
// shown: the finder that selected capture device number 1 and the IR
// interface bound to its capture filter. How the finder and the component
// are made is given from outside, so that tests put a simulator or a fake
// component behind the same pages.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/capture/CaptureApi.h"
#include "platform/capture/CaptureDeviceFinder.h"
#include "platform/capture/ComPtr.h"

namespace quorvane::wizard {

struct CaptureFactories {
  // A finder over the capture device sources; null when none can be made.
  std::function<std::unique_ptr<platform::CaptureDeviceFinder>()> finder;
  std::function<platform::HRESULT(const platform::CaptureFilter*, platform::IRemoteLearning**)> learning;
  std::function<platform::HRESULT(const platform::CaptureFilter*, platform::ITeskUSBHDAPI**)> api;

  // The default sources and the component of the device's backend.
  static CaptureFactories Defaults();
};

// Posts a message to the top-level window of a class (and title, when
// given) of another program; false when there is no such window.
using OutsideWindowPoster = std::function<bool(std::string_view windowClass, std::optional<std::string_view> title,
                                               std::uint32_t message, std::uint64_t wParam)>;
// Through the session bus's window endpoints.
OutsideWindowPoster DefaultOutsideWindowPoster();

enum class DeviceOpen {
  kOpened,
  kNoFinder,      // no finder could be made
  kNoDevice,      // capture device number 1 is not there
  kNoComponent,   // the component could not be created
  kIrInitFailed,  // IRInit refused the capture filter
};

class LearningDevice {
 public:
  explicit LearningDevice(CaptureFactories factories) : factories_(std::move(factories)) {}

  // Finder, capture device number 1, IRemoteLearning and IRInit. On any
  // failure nothing is held afterwards.
  DeviceOpen Open();
  void Release();

  bool IsOpen() const { return static_cast<bool>(learning_); }
  platform::IRemoteLearning* learning() const { return learning_.Get(); }
  const platform::CaptureFilter* filter() const { return finder_ ? finder_->Filter() : nullptr; }

  // ITeskUSBHDAPI of the open device: asked from the learning object, made
  // anew when it has none, and Init-ed with the capture filter. Nothing
  // when any step fails.
  platform::HRESULT OpenApi(platform::ComPtr<platform::ITeskUSBHDAPI>* api) const;

 private:
  CaptureFactories factories_;
  std::unique_ptr<platform::CaptureDeviceFinder> finder_;
  platform::ComPtr<platform::IRemoteLearning> learning_;
};

}  // namespace quorvane::wizard
