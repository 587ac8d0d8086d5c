/*
 * Turns mode2 samples read from a kernel IR node into one learned IrCode, and writes IrCodes back
 * to the node as pulse/space durations. Open reads the feature bits once, and every later call is
 * checked against them. StartReceiving must come before Poll because it clears all receive state.
 * Poll reads raw samples into raw_, and Consume folds them into samples_ as alternating durations
 * that start with a pulse, keeping any measured carrier. A timeout sample then hands the press to
 * FinishPress. Samples left in raw_ after a finished press stay there for the next Poll.
 */
#include "platform/capture/LircDevice.h"

#include <errno.h>
#include <linux/lirc.h>

#include <array>
#include <cstring>

#include "platform/capture/IrProtocol.h"

namespace quorvane::platform {
namespace {

// Longer spaces separate the frames of one press (a held key's repeats).
constexpr std::uint32_t kFrameGap = 10000;
// Cap on the durations kept for one press. Once it is reached, a sample that would start a new
// duration is dropped, while a sample of the same kind as the last duration still adds onto it.
constexpr std::size_t kMaxPressSamples = 4096;

// Takes a positive errno. The callers negate the negative results of Ioctl, Read and Write before
// passing them here.
std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

// Each predicate tests one LIRC_CAN_* bit of the word that Open filled in from LIRC_GET_FEATURES.
bool LircFeatures::CanSend() const { return (bits & LIRC_CAN_SEND_PULSE) != 0; }
bool LircFeatures::CanReceive() const { return (bits & LIRC_CAN_REC_MODE2) != 0; }
bool LircFeatures::CanSetCarrier() const { return (bits & LIRC_CAN_SET_SEND_CARRIER) != 0; }
bool LircFeatures::HasWideband() const { return (bits & LIRC_CAN_USE_WIDEBAND_RECEIVER) != 0; }
bool LircFeatures::MeasuresCarrier() const { return (bits & LIRC_CAN_MEASURE_CARRIER) != 0; }

// Joins the names of the set features in a fixed order with single spaces. For example, bits for
// send and receive only give "send receive", and no bits give "none".
std::string LircFeatures::Describe() const {
  std::string out;
  auto add = [&](bool on, const char* word) {
    if (!on) return;
    if (!out.empty()) out += ' ';
    out += word;
  };
  add(CanSend(), "send");
  add(CanReceive(), "receive");
  add(CanSetCarrier(), "carrier");
  add(HasWideband(), "wideband");
  add(MeasuresCarrier(), "measure");
  return out.empty() ? "none" : out;
}

// Takes the protocol of the frame that RecogniseFrame finds: 36 kHz for RC-5/RC-6, 40 kHz for
// Sony, 38 kHz for NEC and its repeat frame. The trailing 0 covers a value outside the
// enumerators.
std::uint32_t NominalCarrier(const std::vector<std::uint32_t>& durations) {
  const auto frame = RecogniseFrame(durations);
  if (!frame) return 0;
  switch (frame->protocol) {
    case IrProtocol::kRc5:
    case IrProtocol::kRc6: return 36000;
    case IrProtocol::kSony: return 40000;
    case IrProtocol::kNec:
    case IrProtocol::kNecRepeat: return 38000;
  }
  return 0;
}

// A negative handle carries the errno, which is negated for the message. LIRC_GET_FEATURES also
// serves as the check that the node is an IR device at all.
Result<LircDevice> LircDevice::Open(std::shared_ptr<DeviceIo> io, const std::string& path) {
  const int handle = io->Open(path);
  if (handle < 0) return MakeError(OpenFailureMessage(*io, path, -handle));
  DeviceHandle owned(io, handle);
  LircFeatures features;
  if (const int r = owned.Ioctl(LIRC_GET_FEATURES, &features.bits); r < 0) {
    return MakeError(path + ": not a kernel IR device (LIRC_GET_FEATURES: " + ErrorText(-r) + ")");
  }
  return LircDevice(path, std::move(owned), features);
}

Status LircDevice::StartReceiving() {
  if (!features_.CanReceive()) return MakeError(path_ + ": this IR device cannot receive (no mode2 receiver)");
  std::uint32_t mode = LIRC_MODE_MODE2;
  if (const int r = handle_.Ioctl(LIRC_SET_REC_MODE, &mode); r < 0) {
    return MakeError(path_ + ": cannot switch the receiver to mode2: " + ErrorText(-r));
  }
  // Learning wants the short-range wide-band receiver and the carrier;
  // a device that refuses them still learns the durations.
  if (features_.HasWideband()) {
    // wideband_on_ is set only if the switch succeeded, so StopReceiving switches back only what
    // was actually switched on.
    std::uint32_t on = 1;
    wideband_on_ = handle_.Ioctl(LIRC_SET_WIDEBAND_RECEIVER, &on) >= 0;
  }
  // The result is ignored. A measured carrier only shows up later, as a frequency sample that
  // Consume stores.
  if (features_.MeasuresCarrier()) {
    std::uint32_t on = 1;
    (void)handle_.Ioctl(LIRC_SET_MEASURE_CARRIER_MODE, &on);
  }
  // Drains samples already waiting, with at most 1024 reads of 64 samples, stopping at the first
  // read that returns nothing or an error. This keeps a press made before arming from being
  // learned.
  std::array<std::uint32_t, 64> stale{};
  for (int rounds = 0; rounds < 1024; ++rounds) {
    if (handle_.Read(stale.data(), sizeof stale) <= 0) break;
  }
  // Clears all press state, including unread raw_ left by an earlier Poll, so that old samples
  // cannot join the new press.
  samples_.clear();
  raw_.clear();
  next_raw_ = 0;
  carrier_ = 0;
  return Status::Ok();
}

// Does nothing unless StartReceiving got the wide-band receiver on. In that case it switches
// wide-band, and carrier measurement where supported, back off.
void LircDevice::StopReceiving() {
  if (!wideband_on_) return;
  std::uint32_t off = 0;
  (void)handle_.Ioctl(LIRC_SET_WIDEBAND_RECEIVER, &off);
  if (features_.MeasuresCarrier()) (void)handle_.Ioctl(LIRC_SET_MEASURE_CARRIER_MODE, &off);
  wideband_on_ = false;
}

std::optional<IrCode> LircDevice::FinishPress() {
  // The moved-from samples_ is in an unspecified state, so clear() is needed to leave it empty for
  // the next press.
  std::vector<std::uint32_t> press = std::move(samples_);
  samples_.clear();
  const std::uint32_t measured = carrier_;
  carrier_ = 0;
  // Split into frames at long spaces; the first frame that is a key wins.
  std::size_t start = 0;
  // The scan stops only at a space (odd offset within the frame) longer than kFrameGap. For
  // example, [9000,4500,560,…,560,40000,9000,2250,560] splits at the 40000 space, and the second
  // frame is a NEC repeat.
  while (start < press.size()) {
    std::size_t end = start;
    while (end < press.size() && !((end - start) % 2 == 1 && press[end] > kFrameGap)) ++end;
    std::vector<std::uint32_t> frame(press.begin() + static_cast<long>(start), press.begin() + static_cast<long>(end));
    // A frame cut at a gap always has an odd count. An even count only happens at the end of the
    // press, where the trailing space is dropped.
    if (frame.size() % 2 == 0 && !frame.empty()) frame.pop_back();  // a frame ends with a pulse
    // Skips the gap space itself.
    start = end + 1;
    // Skipping empty and repeat frames means a press of repeat frames only yields nullopt.
    if (frame.empty() || IsNecRepeatFrame(frame)) continue;
    // If the first key frame cannot be stored, the whole press ends with no code; later frames are
    // not tried.
    if (frame.size() > kIrCodeMaxDurations) return std::nullopt;
    bool fits = true;
    for (std::uint32_t d : frame) fits = fits && d >= 1 && d <= 0xFFFF;
    if (!fits) return std::nullopt;
    IrCode code;
    code.durations = std::move(frame);
    // A carrier measured by the device takes precedence; otherwise the nominal carrier is used,
    // which is 0 for an unknown protocol.
    code.carrier_hz = measured != 0 ? measured : NominalCarrier(code.durations);
    return code;
  }
  return std::nullopt;
}

// Walks raw_ from next_raw_. When it returns a code mid-buffer, next_raw_ already points past the
// timeout sample, so the rest is read on the next call.
std::optional<IrCode> LircDevice::Consume() {
  while (next_raw_ < raw_.size()) {
    const std::uint32_t sample = raw_[next_raw_++];
    // Each mode2 sample packs its kind in the high bits and the duration or frequency in the low
    // bits.
    const std::uint32_t type = LIRC_MODE2_MASK & sample;
    const std::uint32_t value = LIRC_VALUE_MASK & sample;
    switch (type) {
      case LIRC_MODE2_PULSE:
      case LIRC_MODE2_SPACE: {
        const bool pulse = type == LIRC_MODE2_PULSE;
        // Ignoring leading spaces keeps the rule that samples_ starts with a pulse.
        if (samples_.empty() && !pulse) break;  // silence before the press
        // An odd size means the last duration is a pulse. For example, with [p], another pulse is
        // added onto p, while a space is appended.
        if ((samples_.size() % 2 == 1) == pulse) {
          samples_.back() += value;  // two samples of one kind are one duration
        } else if (samples_.size() < kMaxPressSamples) {
          samples_.push_back(value);
        }
        break;
      }
      case LIRC_MODE2_FREQUENCY:
        // The last frequency sample before the timeout is the one used.
        carrier_ = value;
        break;
      case LIRC_MODE2_OVERFLOW:
        // After this, leading spaces are skipped again, so the following samples start a fresh
        // press.
        samples_.clear();  // samples were lost: this press is unusable
        break;
      case LIRC_MODE2_TIMEOUT:
        // A timeout with nothing gathered is ignored. A press that yields no key is already
        // cleared by FinishPress, and reading goes on.
        if (!samples_.empty()) {
          if (auto code = FinishPress()) return code;
        }
        break;
      default:
        break;
    }
  }
  // Reached only when every sample in raw_ has been looked at.
  raw_.clear();
  next_raw_ = 0;
  return std::nullopt;
}

// Left-over samples are processed first, so a second press that was already read is not lost.
Result<std::optional<IrCode>> LircDevice::Poll() {
  // Samples after a finished press wait in raw_ for the next call.
  if (auto code = Consume()) return code;
  std::array<std::uint32_t, 128> buffer{};
  // A call makes at most 256 reads of 128 samples, so one Poll is bounded even while samples keep
  // arriving.
  for (int rounds = 0; rounds < 256; ++rounds) {
    const ssize_t n = handle_.Read(buffer.data(), sizeof buffer);
    if (n == -EAGAIN || n == 0) break;
    if (n < 0) return MakeError(path_ + ": reading IR samples failed: " + ErrorText(static_cast<int>(-n)));
    // n/4 truncates, which drops any trailing partial sample. For example, n=512 gives 128
    // samples.
    raw_.assign(buffer.begin(), buffer.begin() + n / static_cast<ssize_t>(sizeof(std::uint32_t)));
    next_raw_ = 0;
    if (auto code = Consume()) return code;
  }
  // Success with an empty optional means no press is complete yet.
  return std::optional<IrCode>();
}

Status LircDevice::Send(const IrCode& code) {
  if (!features_.CanSend()) return MakeError(path_ + ": this IR device cannot send (no IR transmitter)");
  if (code.durations.empty()) return MakeError(path_ + ": nothing to send");
  std::uint32_t mode = LIRC_MODE_PULSE;
  if (const int r = handle_.Ioctl(LIRC_SET_SEND_MODE, &mode); r < 0) {
    return MakeError(path_ + ": cannot switch the transmitter to pulse mode: " + ErrorText(-r));
  }
  // With carrier 0, or a device that cannot set one, the carrier is left as it is.
  if (code.carrier_hz != 0 && features_.CanSetCarrier()) {
    std::uint32_t carrier = code.carrier_hz;
    if (const int r = handle_.Ioctl(LIRC_SET_SEND_CARRIER, &carrier); r < 0) {
      return MakeError(path_ + ": carrier " + std::to_string(code.carrier_hz) + " Hz refused: " + ErrorText(-r));
    }
  }
  // The kernel takes an odd count: the last duration is a pulse.
  std::vector<std::uint32_t> durations = code.durations;
  // For example, 68 stored durations are sent as 67, with the trailing space dropped.
  if (durations.size() % 2 == 0) durations.pop_back();
  const std::size_t bytes = durations.size() * sizeof(std::uint32_t);
  const ssize_t n = handle_.Write(durations.data(), bytes);
  if (n < 0) return MakeError(path_ + ": sending failed: " + ErrorText(static_cast<int>(-n)));
  // A short write is reported as an error.
  if (static_cast<std::size_t>(n) != bytes) return MakeError(path_ + ": the device sent only part of the code");
  return Status::Ok();
}

}  // namespace quorvane::platform
