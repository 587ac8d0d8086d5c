/*
 * Creates the capture interface for a filter's backend and, through it, the remote-learning
 * interface of the same object.
 */
#include "platform/capture/CaptureApi.h"
#include "platform/capture/ComPtr.h"
#include "platform/capture/SimulatorCaptureApi.h"
#include "platform/capture/V4l2CaptureApi.h"

namespace quorvane::platform {

HRESULT CreateCaptureApi(const CaptureFilter* filter, ITeskUSBHDAPI** api) {
  if (!api) return E_POINTER;
  *api = nullptr;
  if (!filter) return E_POINTER;
  switch (filter->device.backend) {
    case CaptureBackend::kSimulator:
      if (!filter->device.simulator) return E_INVALIDARG;
      *api = new SimulatorCaptureApi();
      return S_OK;
    case CaptureBackend::kV4l2:
      // V4L2 video with the kernel IR device paired to it.
      return CreateV4l2CaptureApi(api);
  }
  // A backend value outside the listed ones lands here.
  return E_INVALIDARG;
}

HRESULT CreateRemoteLearning(const CaptureFilter* filter, IRemoteLearning** learning) {
  if (!learning) return E_POINTER;
  *learning = nullptr;
  ComPtr<ITeskUSBHDAPI> api;
  const HRESULT hr = CreateCaptureApi(filter, api.Put());
  if (Failed(hr)) return hr;
  void* raw = nullptr;
  // The interface this returns carries its own reference, and that reference passes to the caller.
  const HRESULT qi = api->QueryInterface(IRemoteLearning::kIid, &raw);
  if (Failed(qi)) return qi;
  *learning = static_cast<IRemoteLearning*>(raw);
  return S_OK;
}

}  // namespace quorvane::platform
