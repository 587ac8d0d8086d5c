/*
 * Turns a status result from the simulator and a wall-clock time into a TvPicture: the mode, texts
 * and colour the TV window paints. ShowOnTv picks "no simulator" on an error, a picture when the
 * status reports a signal, and "no signal" otherwise, with NoSignalReason naming the first cause
 * it finds. Describe folds the same fields into one sentence for screen readers.
 */
#include "sim/ui/TvPicture.h"

#include <cstdio>

#include "platform/clock/LocalTime.h"

namespace quorvane::sim::ui {
namespace {

std::string TimeOfDay(std::int64_t now) {
  const platform::LocalDateTime local = platform::ToLocal(now);
  char text[16];
  // Sixteen bytes hold "HH:MM:SS" and its terminating NUL.
  std::snprintf(text, sizeof(text), "%02d:%02d:%02d", local.hour, local.minute, local.second);
  return text;
}

// Causes are checked in order, so a box that is off and on the wrong input reports only that it is
// off.
std::string NoSignalReason(const HardwareStatus& s) {
  if (!s.power) return "The box is off.";
  if (s.selected_input != s.config.input) {
    return "Input " + std::to_string(s.selected_input) + " is selected; the box is wired to input " +
           std::to_string(s.config.input) + ".";
  }
  if (s.starting) return "The box is starting.";
  return "The box sends no picture.";
}

}  // namespace

int ChannelHue(const std::string& channel) {
  // Consecutive channels step round the colour wheel by 137 degrees, so
  // a change of channel is plain to see.
  long h = 0;
  // A rolling hash kept below 100003; e.g. "5" (byte 53) gives h = 53 and hue 53 * 137 mod 360 =
  // 61.
  for (unsigned char c : channel) h = (h * 31 + c) % 100003;
  return static_cast<int>((h * 137) % 360);
}

TvPicture ShowOnTv(const platform::Result<HardwareStatus>& status, std::int64_t now) {
  TvPicture picture;
  picture.clock = TimeOfDay(now);
  if (!status.ok()) {
    picture.mode = TvMode::kNoSimulator;
    picture.headline = "NO SIMULATOR";
    picture.reason = status.error().message;
    return picture;
  }
  const HardwareStatus& s = *status;
  picture.channel = s.channel;
  picture.hue = ChannelHue(s.channel);
  picture.input = "INPUT " + std::to_string(s.selected_input);
  picture.occupied = s.occupied;
  picture.wiring = "Capture input " + std::to_string(s.selected_input) + " selected, box on input " +
                   std::to_string(s.config.input) + ", device " +
                   (s.occupied ? "occupied by another capture program" : "free");
  if (s.signal) {
    picture.mode = TvMode::kPicture;
    picture.lamp_on = true;
    // The trailing underscore mimics the box's display; Describe strips it again.
    if (!s.entry.empty()) picture.typing = s.entry + "_";
  } else {
    picture.mode = TvMode::kNoSignal;
    picture.headline = "NO SIGNAL";
    picture.reason = NoSignalReason(s);
  }
  return picture;
}

std::string TvPicture::Describe() const {
  std::string text;
  switch (mode) {
    case TvMode::kPicture:
      text = "Channel " + channel + ", " + clock;
      // Drops the underscore ShowOnTv added, so "12_" reads "typing 12".
      if (!typing.empty()) text += ", typing " + typing.substr(0, typing.size() - 1);
      text += ".";
      break;
    case TvMode::kNoSignal: text = "No signal: " + reason; break;
    case TvMode::kNoSimulator: text = "The simulator cannot be asked: " + reason; break;
  }
  // Appended in every mode; on kNoSimulator occupied keeps its default false.
  if (occupied) text += " The device is occupied by another capture program.";
  return text;
}

}  // namespace quorvane::sim::ui
