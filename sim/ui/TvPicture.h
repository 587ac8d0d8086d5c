#pragma once
// What the TV window shows: the picture at the capture device's selected
// input, decided from the simulator's status and the time of day. The
// capture device sees the box's picture only when the box is on, past its
// start-up time and wired to the selected input; otherwise "no signal".

#include <cstdint>
#include <string>

#include "platform/base/Result.h"
#include "sim/SimulatedHardware.h"

namespace quorvane::sim::ui {

enum class TvMode {
  kPicture,      // the box's programme, with its channel and clock
  kNoSignal,     // nothing at the selected input
  kNoSimulator,  // the simulator could not be asked
};

struct TvPicture {
  TvMode mode = TvMode::kNoSimulator;
  std::string channel;   // the box's channel, shown large on its picture
  std::string clock;     // local time of day, "20:15:07"
  std::string typing;    // the number being typed on the box, as its display shows it ("12_")
  std::string headline;  // "NO SIGNAL", "NO SIMULATOR"; empty on a picture
  std::string reason;    // why there is no picture
  std::string input;     // "INPUT 1"
  bool occupied = false;
  std::string wiring;    // the line under the screen: selected input, box input, device state
  int hue = 0;           // 0..359: the colour of the channel's picture
  bool lamp_on = false;  // the TV's lamp: green with a picture

  // For screen readers: the picture in one sentence.
  std::string Describe() const;
};

inline constexpr const char* kOccupiedText = "OCCUPIED - another capture program holds the device";

// now: seconds since 1970-01-01 UTC, shown as local time under TZ.
TvPicture ShowOnTv(const platform::Result<HardwareStatus>& status, std::int64_t now);

// The channel's colour: the same channel always looks the same and
// neighbouring channels look different.
int ChannelHue(const std::string& channel);

}  // namespace quorvane::sim::ui
