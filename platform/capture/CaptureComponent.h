#pragma once
// The common part of a capture component (the simulator's, a real
// device's): one object answering both ITeskUSBHDAPI and IRemoteLearning,
// counted like a COM object. It starts with one reference, owned by its
// creator; the last Release deletes it.

#include <atomic>
#include <cstdint>

#include "platform/capture/CaptureApi.h"

namespace quorvane::platform {

class CaptureComponent : public ITeskUSBHDAPI, public IRemoteLearning {
 public:
  CaptureComponent(const CaptureComponent&) = delete;
  CaptureComponent& operator=(const CaptureComponent&) = delete;

  HRESULT QueryInterface(const InterfaceId& iid, void** object) final;
  std::uint32_t AddRef() final;
  std::uint32_t Release() final;

 protected:
  CaptureComponent() = default;
  ~CaptureComponent() override = default;

 private:
  std::atomic<std::uint32_t> references_{1};
};

}  // namespace quorvane::platform
