/*
 * Reference counting and interface lookup shared by capture components; both interfaces resolve to
 * the same object.
 */
#include "platform/capture/CaptureComponent.h"

namespace quorvane::platform {

HRESULT CaptureComponent::QueryInterface(const InterfaceId& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // IUnknown answers with the ITeskUSBHDAPI pointer, so the object's identity stays the same
  // whichever interface is asked.
  if (iid == IUnknown::kIid || iid == ITeskUSBHDAPI::kIid) {
    *object = static_cast<ITeskUSBHDAPI*>(this);
  } else if (iid == IRemoteLearning::kIid) {
    *object = static_cast<IRemoteLearning*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

std::uint32_t CaptureComponent::AddRef() { return ++references_; }

std::uint32_t CaptureComponent::Release() {
  const std::uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

}  // namespace quorvane::platform
