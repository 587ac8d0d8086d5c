#pragma once
// One kernel IR device (/dev/lircN): its features, learning a key press
// from mode2 samples, and sending a code as pulse/space durations on the
// code's carrier.
//
// Learning: the receiver is switched to mode2 (and to its wide-band
// receiver with carrier measurement when it has them, which learning
// remotes need); samples are gathered until the receiver's timeout sample
// ends the press. A press is split into frames at long spaces; the first
// frame that is not a NEC repeat frame is the key. A press of repeat
// frames only is no key and is dropped.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/capture/DeviceIo.h"
#include "platform/capture/IrCode.h"

namespace quorvane::platform {

struct LircFeatures {
  std::uint32_t bits = 0;
  bool CanSend() const;
  bool CanReceive() const;
  bool CanSetCarrier() const;
  bool HasWideband() const;
  bool MeasuresCarrier() const;
  // "send receive carrier wideband measure" -- the words that apply.
  std::string Describe() const;
};

class LircDevice {
 public:
  // Opens the node and reads its features; errors name the node and, for
  // missing permissions, the group and udev rule that grant access.
  static Result<LircDevice> Open(std::shared_ptr<DeviceIo> io, const std::string& path);

  const std::string& path() const { return path_; }
  const LircFeatures& features() const { return features_; }

  // Arms the receiver for a new press; samples already waiting are dropped.
  Status StartReceiving();
  // Reads what the receiver has; a complete press once its timeout ended
  // one, nothing while a press is incomplete or none has come.
  Result<std::optional<IrCode>> Poll();
  // Back to the narrow-band receiver (better range for normal use).
  void StopReceiving();

  Status Send(const IrCode& code);

 private:
  LircDevice(std::string path, DeviceHandle handle, LircFeatures features)
      : path_(std::move(path)), handle_(std::move(handle)), features_(features) {}
  std::optional<IrCode> FinishPress();
  // Works through raw_; a press when one ends.
  std::optional<IrCode> Consume();

  std::string path_;
  DeviceHandle handle_;
  LircFeatures features_;
  bool wideband_on_ = false;
  std::vector<std::uint32_t> samples_;  // durations of the press so far, pulse first
  std::uint32_t carrier_ = 0;
  std::vector<std::uint32_t> raw_;  // samples read, from next_raw_ on not yet looked at
  std::size_t next_raw_ = 0;
};

// The carrier a recognised protocol uses, for a press whose carrier was
// not measured; 0 when unknown.
std::uint32_t NominalCarrier(const std::vector<std::uint32_t>& durations);

}  // namespace quorvane::platform
