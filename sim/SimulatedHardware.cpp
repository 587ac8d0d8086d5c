/*
 * Holds the whole simulated rig behind one mutex: the set-top box, the remote that builds its IR
 * frames, the capture device's selected input, its occupied flag and the learning sensor. Every
 * public method that touches this state takes the lock first. Methods that read the box call
 * Settle with the current time, so a typed number whose pause has passed is applied before it is
 * observed. The sensor goes from idle to waiting in StartLearning, to holding when a press not
 * aimed only at the box arrives, and back to idle when TakeLearnedCode hands out the code.
 */
#include "sim/SimulatedHardware.h"

#include <chrono>

namespace quorvane::sim {

SimulatedHardware::SimulatedHardware(const platform::Clock& clock, std::uint32_t seed)
    : clock_(clock), seed_(seed), origin_(clock.Mono()), remote_(seed) {}

platform::SimulatedDeviceIdentity SimulatedHardware::Identity() const {
  return {kSimulatedFriendlyName, kSimulatedDisplayName, kCaptureInputCount};
}

platform::Status SimulatedHardware::SelectInput(int input) {
  // The range is checked before locking, and an invalid input changes nothing.
  if (input < 1 || input > kCaptureInputCount) {
    return platform::MakeError("input " + std::to_string(input) + " does not exist (1.." +
                               std::to_string(kCaptureInputCount) + ")");
  }
  std::lock_guard lock(mutex_);
  selected_input_ = input;
  return platform::Status::Ok();
}

platform::VideoSignal SimulatedHardware::DetectSignal() {
  std::lock_guard lock(mutex_);
  const auto now = clock_.Mono();
  box_.Settle(now);
  // The signal locks only when the box shows a picture (on and past boot_ms) and the selected
  // input is the one the box is wired to; otherwise the format is 0.
  const bool locked = box_.ShowsPicture(now) && selected_input_ == box_.Config().input;
  return {locked, locked ? kLockedVideoFormat : 0};
}

bool SimulatedHardware::Occupied() {
  std::lock_guard lock(mutex_);
  return occupied_;
}

void SimulatedHardware::SetOccupied(bool occupied) {
  std::lock_guard lock(mutex_);
  occupied_ = occupied;
}

platform::Status SimulatedHardware::StartLearning() {
  std::lock_guard lock(mutex_);
  // Starting again while a code is held discards that code.
  if (occupied_) return platform::MakeError("the device is occupied by another application");
  sensor_ = SensorState::kWaiting;
  held_code_.reset();
  held_key_.clear();
  return platform::Status::Ok();
}

std::optional<platform::IrCodeBytes> SimulatedHardware::TakeLearnedCode() {
  std::lock_guard lock(mutex_);
  // Returns nothing while idle or waiting. Each learned code is handed out once.
  if (sensor_ != SensorState::kHolding) return std::nullopt;
  sensor_ = SensorState::kIdle;
  held_key_.clear();
  return std::exchange(held_code_, std::nullopt);
}

platform::Result<std::optional<RemoteKey>> SimulatedHardware::Blast(const platform::IrCodeBytes& code) {
  // Undecodable bytes are an error and never reach the box. A decodable frame of no known key
  // reaches it as nullopt, with no toggle bit.
  auto decoded = platform::DecodeIrCode(code);
  if (!decoded.ok()) return decoded.error();
  const std::optional<RemoteKey> key = RemoteControl::Identify(*decoded);
  std::lock_guard lock(mutex_);
  box_.Receive(key, clock_.Mono(), key ? RemoteControl::ToggleOf(*decoded) : std::nullopt);
  return key;
}

PressResult SimulatedHardware::Press(RemoteKey key, Aim aim) {
  std::lock_guard lock(mutex_);
  PressResult result;
  // Encoding cannot fail: the remote's frames are within the format's bounds.
  const platform::IrCode pressed = remote_.Press(key);
  result.code = platform::EncodeIrCode(pressed).value();
  // Only the first press while waiting is caught; later ones are not held until learning starts
  // again.
  if (aim != Aim::kBox && sensor_ == SensorState::kWaiting) {
    sensor_ = SensorState::kHolding;
    held_code_ = result.code;
    held_key_ = std::string(KeyName(key));
    result.caught = true;
  }
  if (aim != Aim::kSensor) box_.Receive(key, clock_.Mono(), RemoteControl::ToggleOf(pressed));
  return result;
}

platform::Status SimulatedHardware::Configure(const std::vector<std::pair<std::string, std::string>>& settings) {
  std::lock_guard lock(mutex_);
  const auto now = clock_.Mono();
  box_.Settle(now);
  BoxConfig config = box_.Config();
  std::optional<bool> power;
  std::optional<std::string> channel;
  // Every setting is validated into locals before the box is touched, so any bad setting returns
  // with nothing changed. The channel is tried on a throwaway box for the same reason.
  for (const auto& [key, value] : settings) {
    if (key == "power") {
      if (value != "on" && value != "off") return platform::MakeError("power=" + value + ": expected on or off");
      power = value == "on";
    } else if (key == "channel") {
      SetTopBox probe;
      if (auto s = probe.SetChannel(value); !s) return s;
      channel = value;
    } else if (auto s = SetBoxSetting(config, key, value); !s) {
      return s;
    }
  }
  // Applied in this order: settings, then channel, then power. Power is switched only when it
  // actually changes, so a repeated power=on leaves the box alone.
  box_.SetConfig(config);
  if (channel) (void)box_.SetChannel(*channel);
  if (power && *power != box_.IsOn()) box_.SetPower(*power, now);
  return platform::Status::Ok();
}

void SimulatedHardware::Reset() {
  std::lock_guard lock(mutex_);
  origin_ = clock_.Mono();
  // The remote is rebuilt from the same seed, so its jitter sequence starts over.
  remote_ = RemoteControl(seed_);
  box_ = SetTopBox();
  selected_input_ = 1;
  occupied_ = false;
  sensor_ = SensorState::kIdle;
  held_code_.reset();
  held_key_.clear();
}

HardwareStatus SimulatedHardware::Status() {
  std::lock_guard lock(mutex_);
  const auto now = clock_.Mono();
  box_.Settle(now);
  HardwareStatus status;
  status.power = box_.IsOn();
  status.starting = box_.IsOn() && !box_.ShowsPicture(now);
  status.channel = box_.Channel();
  status.entry = box_.PendingEntry();
  status.config = box_.Config();
  status.selected_input = selected_input_;
  status.signal = box_.ShowsPicture(now) && selected_input_ == box_.Config().input;
  status.occupied = occupied_;
  status.sensor = sensor_;
  status.held_key = held_key_;
  for (const ReceivedKey& line : box_.Log()) {
    // Times are reported in milliseconds since origin_.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(line.at - origin_).count();
    status.received.push_back({static_cast<long>(ms), line.key, line.effect});
  }
  return status;
}

}  // namespace quorvane::sim
