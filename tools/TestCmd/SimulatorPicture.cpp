/*
 * Paints the simulated set-top box screen. LayoutFor places the channel, description and clock
 * from the picture size, and PaintSimulatorScene fills the background, then draws each text fitted
 * to its width and centred. Printable reduces text to printable ASCII before drawing.
 */
#include "tools/TestCmd/SimulatorPicture.h"

#include <algorithm>

namespace quorvane::tools::testcmd {

namespace {

constexpr int kChannelScale = 20;
constexpr int kLabelScale = 6;
constexpr int kDescriptionScale = 4;
constexpr int kClockScale = 5;
constexpr int kNoSignalScale = 8;

// Text wider than the picture starts at 0 rather than at a negative x.
int Centered(int width, int inner) { return std::max(0, (width - inner) / 2); }

}  // namespace

SimulatorLayout LayoutFor(int width, int height) {
  SimulatorLayout layout;
  const int channelHeight = kGlyphRows * kChannelScale;
  // At 720 x 576 the channel row is 7 * 20 = 140 pixels high with its top at 576 / 4 - 20 = 124,
  // and the description starts at 124 + 140 + 40 = 304.
  layout.channel = {0, height / 4 - 20, width, channelHeight};
  layout.description = {0, layout.channel.y + channelHeight + 40, width, kGlyphRows * kDescriptionScale};
  const int clockWidth = TextWidth("00:00:00", kClockScale);
  layout.clock = {width - clockWidth - 40, height - kGlyphRows * kClockScale - 40, clockWidth,
                  kGlyphRows * kClockScale};
  return layout;
}

void PaintSimulatorScene(YuvImage& image, const SimulatorScene& scene) {
  const SimulatorLayout layout = LayoutFor(image.width, image.height);
  FillRect(image, {0, 0, image.width, image.height}, scene.signal ? kDeepBlue : kBlack);
  if (scene.signal) {
    DrawText(image, 40, 40, kLabelScale, "CH", kYellow);
    // The channel may use the full width; the description leaves 40 pixels free on each side.
    const std::string channel = FitText(Printable(scene.channel), kChannelScale, image.width);
    DrawText(image, Centered(image.width, TextWidth(channel, kChannelScale)), layout.channel.y, kChannelScale, channel,
             kWhite);
    const std::string description =
        FitText(Printable(scene.description), kDescriptionScale, image.width - 80);
    DrawText(image, Centered(image.width, TextWidth(description, kDescriptionScale)), layout.description.y,
             kDescriptionScale, description, kWhite);
  } else {
    const std::string text = "NO SIGNAL";
    DrawText(image, Centered(image.width, TextWidth(text, kNoSignalScale)),
             (image.height - kGlyphRows * kNoSignalScale) / 2, kNoSignalScale, text, kGrey);
  }
  DrawText(image, layout.clock.x, layout.clock.y, kClockScale, FitText(scene.clock, kClockScale, layout.clock.width),
           scene.signal ? kWhite : kGrey);
}

std::string Printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte));
      continue;
    }
    // Skip the continuation bytes of a multi-byte sequence.
    while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
    out.push_back('?');
  }
  return out;
}

}  // namespace quorvane::tools::testcmd
