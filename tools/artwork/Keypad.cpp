// The wizard's keypad (four images per key, keyed with magenta and blended
// onto the page colour they sit on) and the radio buttons' label patch.

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Drawers.h"
#include "tools/artwork/Palette.h"
#include "tools/artwork/Shapes.h"

namespace quorvane::artwork {
namespace {

QImage Key(const ArtworkEntry& e, std::string_view key, KeyState state) {
  QImage canvas = NewCanvas(e.width, e.height);
  QPainter p(&canvas);
  PreparePainter(p);
  DrawKeyCap(p, QRectF(0, 0, e.width, e.height), key, state);
  p.end();
  return Flatten(canvas, e.key, hm::kPage);
}

// The radio buttons show this picture instead of a text of their own (the
// answer's text is a separate label), so it is a plain patch of the page
// colour that the page base paints them with.
QImage Radio(const ArtworkEntry& e) {
  return NewCanvas(e.width, e.height, hm::kPage).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void AddKeypadDrawers(DrawerMap& drawers) {
  using namespace res;
  for (std::size_t k = 0; k < kKeypadKeys.size(); ++k) {
    for (int s = 0; s < kKeypadStates; ++s) {
      const int resource = kKeypadBase + static_cast<int>(k) * kKeypadStates + s;
      drawers[{ArtworkProgram::Keywise, resource}] = [key = kKeypadKeys[k], s](const ArtworkEntry& e) {
        return Key(e, key, static_cast<KeyState>(s));
      };
    }
  }
  drawers[{ArtworkProgram::Keywise, kWizardRadio}] = Radio;
}

}  // namespace quorvane::artwork
