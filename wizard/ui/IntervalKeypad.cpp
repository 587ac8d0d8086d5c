/*
 * Draws the remote-style keypad. IntervalKeypad creates a KeypadButton for each entry of
 * wizard::kKeypadButtons, loads that button's four faces from the artwork and places it in the
 * grid cell looked up by its key position. It re-emits the button's click as keyPressed with that
 * position. Buttons are kept in buttons_ indexed by key position, which button() and SetKeyEnabled
 * bound-check. Each button paints the face for its state, falls back to the normal face, and draws
 * a plain rounded key with its label when no artwork loaded.
 */
#include "wizard/ui/IntervalKeypad.h"

#include <QGridLayout>
#include <QPainter>

#include "common/artwork/ArtworkTable.h"
#include "common/ui/SkinBitmap.h"
#include "wizard/pages-interval/IrSignalSpeed.h"
#include "wizard/ui/IntroPageStyle.h"

namespace quorvane::ui {
namespace {

// Size used while the normal face is missing, both for the fixed size and for sizeHint.
constexpr QSize kKeySize(44, 32);

// Magenta pixels become transparent, as the keypad artwork expects.
QImage KeyedOut(QImage image) {
  // ARGB32 gives 32-bit pixels with alpha, so each scanline can be read as QRgb and a zero pixel
  // is fully transparent.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Alpha is masked off, so a magenta pixel matches whatever its alpha.
      if ((line[x] & 0xFFFFFFu) == 0xFF00FFu) line[x] = 0;
    }
  }
  return image;
}

// Where each key sits, by key position: row, column.
struct Place {
  int row;
  int column;
};
// Indexed by key position, so every key.position in kKeypadButtons must be below 14. Power is at
// the top (row 0) and OK is at the bottom (row 5).
constexpr std::array<Place, 14> kPlaces = {{
    {4, 1},  // 0
    {1, 0}, {1, 1}, {1, 2},  // 1 2 3
    {2, 0}, {2, 1}, {2, 2},  // 4 5 6
    {3, 0}, {3, 1}, {3, 2},  // 7 8 9
    {5, 1},  // OK
    {0, 0},  // Power
    {4, 2},  // +100
    {4, 0},  // .
}};

}  // namespace

KeypadButton::KeypadButton(int controlId, int position, QWidget* parent)
    : QAbstractButton(parent), controlId_(controlId), position_(position) {
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(kKeySize);
}

void KeypadButton::LoadFaces(int firstResource, const std::string& dataFolder) {
  // Faces are consecutive resources: firstResource is the normal face, +1 pressed, +2 focused and
  // +3 disabled, the order of faces_. An unreadable face is stored as a null image.
  for (int face = 0; face < 4; ++face) {
    const auto image =
        LoadSkinBitmap(artwork::ArtworkPath(artwork::ArtworkProgram::Keywise, firstResource + face, dataFolder));
    faces_[static_cast<std::size_t>(face)] = image.ok() ? KeyedOut(*image) : QImage();
  }
  // Sizes the button to its artwork; otherwise the kKeySize set in the constructor stays.
  if (!faces_[0].isNull()) setFixedSize(faces_[0].size());
}

QSize KeypadButton::sizeHint() const { return faces_[0].isNull() ? kKeySize : faces_[0].size(); }

void KeypadButton::paintEvent(QPaintEvent*) {
  // Disabled wins over pressed, and pressed over focused; for example, a focused key held down
  // shows face 1.
  std::size_t face = 0;
  if (!isEnabled()) {
    face = 3;
  } else if (isDown()) {
    face = 1;
  } else if (hasFocus()) {
    face = 2;
  }
  QPainter painter(this);
  // A missing state face falls back to the normal face.
  const QImage& image = faces_[face].isNull() ? faces_[0] : faces_[face];
  if (!image.isNull()) {
    painter.drawImage(0, 0, image);
    return;
  }
  // No artwork: a plain key, so the keypad stays usable.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(isDown() ? QColor(200, 210, 230) : QColor(240, 244, 250));
  painter.setPen(QColor(60, 80, 120));
  painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 6, 6);
  painter.setPen(isEnabled() ? Qt::black : Qt::gray);
  painter.drawText(rect(), Qt::AlignCenter, text());
}

IntervalKeypad::IntervalKeypad(const std::string& dataFolder, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("keypad"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  for (std::size_t k = 0; k < wizard::kKeypadButtons.size(); ++k) {
    const wizard::KeypadButton& key = wizard::kKeypadButtons[k];
    auto* button = new KeypadButton(key.controlId, key.position, this);
    button->setText(ToQString(key.label));
    button->setObjectName(QStringLiteral("key%1").arg(key.controlId));
    button->setAccessibleName(QStringLiteral("Keypad %1").arg(ToQString(key.label)));
    // The artwork is in the order "0".."9", "+100", ".", Power, OK: this table's order.
    button->LoadFaces(artwork::res::kKeypadBase + static_cast<int>(k) * artwork::res::kKeypadStates, dataFolder);
    const Place place = kPlaces[static_cast<std::size_t>(key.position)];
    grid->addWidget(button, place.row, place.column, Qt::AlignCenter);
    buttons_[static_cast<std::size_t>(key.position)] = button;
    // Copied out so the lambda captures the position by value.
    const int position = key.position;
    connect(button, &QAbstractButton::clicked, this, [this, position] { emit keyPressed(position); });
  }
}

void IntervalKeypad::SetKeyEnabled(int position, bool enabled) {
  if (auto* b = button(position)) b->setEnabled(enabled);
}

KeypadButton* IntervalKeypad::button(int position) const {
  // Out-of-range positions give null, which SetKeyEnabled ignores. A position no key was built for
  // is also null, from the value-initialised array.
  if (position < 0 || position >= static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[static_cast<std::size_t>(position)];
}

}  // namespace quorvane::ui
