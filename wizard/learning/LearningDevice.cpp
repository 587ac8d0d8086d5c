/*
 * Builds and holds the capture-side objects the learning pages use. Defaults wires the factories
 * to the platform finder and component creators. Open steps through finder, device selection,
 * component creation and IRInit. At the first failure it releases everything and reports which
 * step failed. OpenApi then gets the USB API interface from the open learning object, or makes one
 * with the api factory, and initializes it with the same filter.
 */
#include "wizard/learning/LearningDevice.h"

#include "platform/winmsg/RemoteWindow.h"

namespace quorvane::wizard {

using platform::ComPtr;
using platform::E_FAIL;
using platform::E_POINTER;
using platform::Failed;
using platform::HRESULT;

CaptureFactories CaptureFactories::Defaults() {
  CaptureFactories factories;
  factories.finder = [] { return std::make_unique<platform::CaptureDeviceFinder>(); };
  factories.learning = [](const platform::CaptureFilter* filter, platform::IRemoteLearning** out) {
    return platform::CreateRemoteLearning(filter, out);
  };
  factories.api = [](const platform::CaptureFilter* filter, platform::ITeskUSBHDAPI** out) {
    return platform::CreateCaptureApi(filter, out);
  };
  return factories;
}

OutsideWindowPoster DefaultOutsideWindowPoster() {
  return [](std::string_view windowClass, std::optional<std::string_view> title, std::uint32_t message,
            std::uint64_t wParam) {
    const auto window = platform::FindWindow(windowClass, title);
    // A missing window and a failed post both give false.
    return window && platform::PostMessage(*window, message, wParam).ok();
  };
}

DeviceOpen LearningDevice::Open() {
  // Anything held from an earlier Open is released first, so Open can be called again safely in
  // sequence.
  Release();
  if (!factories_.finder) return DeviceOpen::kNoFinder;
  finder_ = factories_.finder();
  if (!finder_) return DeviceOpen::kNoFinder;
  // Capture device number 1 is selected; a successful selection that leaves no filter still counts
  // as no device.
  if (Failed(finder_->Select(1)) || finder_->Filter() == nullptr) {
    finder_.reset();
    return DeviceOpen::kNoDevice;
  }
  // A factory that reports success but yields a null object is treated as a failure too.
  if (!factories_.learning || Failed(factories_.learning(finder_->Filter(), learning_.Put())) || !learning_) {
    Release();
    return DeviceOpen::kNoComponent;
  }
  if (Failed(learning_->IRInit(finder_->Filter()))) {
    Release();
    return DeviceOpen::kIrInitFailed;
  }
  return DeviceOpen::kOpened;
}

void LearningDevice::Release() {
  learning_.Reset();
  finder_.reset();
}

HRESULT LearningDevice::OpenApi(ComPtr<platform::ITeskUSBHDAPI>* api) const {
  if (api == nullptr) return E_POINTER;
  *api = ComPtr<platform::ITeskUSBHDAPI>();
  if (!learning_ || filter() == nullptr) return E_FAIL;
  // The learning object is asked for the interface first. The api factory is used only when that
  // query fails or yields nothing.
  if (Failed(learning_.As(api)) || !*api) {
    if (!factories_.api) return E_FAIL;
    const HRESULT created = factories_.api(filter(), api->Put());
    if (Failed(created)) return created;
    if (!*api) return E_FAIL;
  }
  const HRESULT init = (*api)->Init(filter());
  // A failed Init leaves *api empty, so the caller never holds an interface that was not
  // initialized.
  if (Failed(init)) *api = ComPtr<platform::ITeskUSBHDAPI>();
  return init;
}

}  // namespace quorvane::wizard
