#pragma once
// The simulated capture device as a recording source: a picture of the
// simulated set-top box as the capture input would show it (see
// SimulatorPicture.h), 720 x 576 at 25 frames per second, with a 1 kHz
// test tone. The box's state (power, channel, the selected input) comes
// from the simulator's STATUS reply, asked again every half second of
// recording; the clock shows the wall time at the start plus the time
// recorded so far.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/capture/SimulatedDevicePort.h"
#include "platform/capture/SimulatorSocket.h"
#include "platform/clock/Clock.h"
#include "tools/TestCmd/RecordingSource.h"
#include "tools/TestCmd/SimulatorPicture.h"

namespace quorvane::tools::testcmd {

inline constexpr int kToneHz = 1000;
inline constexpr int kToneSampleRate = 48000;

// Writes `count` stereo s16 samples of the test tone into `out`, the first
// being sample number `first` of the tone.
void FillTone(std::int16_t* out, std::int64_t first, int count);

class SimulatorSource final : public RecordingSource {
 public:
  using LogLine = std::function<void(const std::string&)>;

  // Selects `videoInput` on the device behind `port` and reads the box's
  // state from the daemon at `socketPath`. Fails when the daemon does not
  // answer, the device is held by another program or has no such input.
  static platform::Result<std::unique_ptr<SimulatorSource>> Open(std::shared_ptr<platform::SimulatedDevicePort> port,
                                                                 const std::string& socketPath, int videoInput,
                                                                 std::string description, platform::Clock& clock,
                                                                 LogLine log);

  SourceFormat Format() const override { return {}; }
  std::string Describe() const override;
  bool Generated() const override { return true; }
  platform::Result<SourceFrame> Next(AVFrame* frame) override;

  // The scene of the picture made last.
  const SimulatorScene& Scene() const { return scene_; }

 private:
  SimulatorSource(std::string socketPath, int videoInput, std::string description, platform::Clock& clock, LogLine log);
  void AskStatus();
  platform::Status MakePicture(AVFrame* frame);
  platform::Status MakeSound(AVFrame* frame);

  std::string socketPath_;
  int videoInput_;
  std::string description_;
  platform::WallTime startWall_;
  LogLine log_;
  std::optional<platform::SimulatorConnection> connection_;
  bool reportedLoss_ = false;
  SimulatorScene scene_;
  std::int64_t pictures_ = 0;
  std::int64_t samples_ = 0;
  bool soundDue_ = false;
};

}  // namespace quorvane::tools::testcmd
