#pragma once
// The picture the capture device would show of the simulated set-top box:
// the tuned channel in large figures, the recording's description and a
// running clock over a blue screen while the box sends a picture; "NO
// SIGNAL" and the clock on black while it is off or another input is
// selected. Plain code paints it, so a recording of the simulator shows
// which channel was tuned, and a test can paint the same picture to
// compare a decoded frame with.

#include <string>

#include "tools/TestCmd/PictureCanvas.h"

namespace quorvane::tools::testcmd {

struct SimulatorScene {
  bool signal = false;
  std::string channel;      // "12", "7.1"
  std::string description;  // the recording's name
  std::string clock;        // "HH:MM:SS"
};

struct SimulatorLayout {
  Rect channel;      // the channel figures
  Rect description;  // the description line
  Rect clock;        // the clock in the lower right corner
};

// Where the parts go in a picture of `width` x `height`.
SimulatorLayout LayoutFor(int width, int height);

// Paints the whole picture.
void PaintSimulatorScene(YuvImage& image, const SimulatorScene& scene);

// `text` with every character the font cannot show (each UTF-8 sequence
// counting as one) replaced by '?'.
std::string Printable(const std::string& text);

}  // namespace quorvane::tools::testcmd
