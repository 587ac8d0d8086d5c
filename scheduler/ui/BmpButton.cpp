/*
 * A Qt button drawn from up to four bitmaps, with skin::ChooseBmpButtonFace picking the face from
 * the pressed, focus, hover and enabled state. LoadBitmaps comes first, since the mask,
 * SizeToContent and sizeHint all use the normal bitmap. The mouse handlers report hover, leave and
 * left presses and releases through Notify. Notify emits a signal and also posts to the parent
 * window when one is set.
 */
#include "scheduler/ui/BmpButton.h"

#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "common/ui/SkinBitmap.h"

namespace quorvane::ui {
namespace {

// An optional face: a path that does not load gives no face.
QImage OptionalFace(const std::string& path) {
  if (path.empty()) return {};
  auto image = LoadSkinBitmap(path);
  return image ? std::move(*image) : QImage();
}

}  // namespace

// Mouse tracking delivers moves without a held button, which is what turns hover on.
BmpButton::BmpButton(int controlId, QWidget* parent) : QAbstractButton(parent), id_(controlId) {
  setObjectName(QString::number(controlId));
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

platform::Status BmpButton::LoadBitmaps(const std::string& normal, const std::string& pressed,
                                        const std::string& focused, const std::string& disabled) {
  // Only the normal bitmap is required; on failure the call returns before any face changes.
  auto image = LoadSkinBitmap(normal);
  if (!image) return image.error();
  normal_ = std::move(*image);
  pressed_ = OptionalFace(pressed);
  focused_ = OptionalFace(focused);
  disabled_ = OptionalFace(disabled);
  update();
  return {};
}

void BmpButton::SetTransparentColor(QRgb color) {
  // The mask comes from the normal bitmap alone and also clips the other faces.
  if (normal_.isNull()) return;
  // Pixel by pixel: the runs of each row that are not the colour (compared
  // without alpha, a BMP has none). Rows with the same runs form one band,
  // as QRegion wants its rectangles.
  const QImage image = normal_.convertToFormat(QImage::Format_RGB32);
  const QRgb transparent = color & 0x00FFFFFFu;
  QList<QRect> rects;
  QList<QRect> band;  // the runs of the band being built
  auto closeBand = [&] { rects.append(band); };
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    QList<QRect> row;
    for (int x = 0; x < image.width();) {
      while (x < image.width() && (line[x] & 0x00FFFFFFu) == transparent) ++x;
      const int start = x;
      while (x < image.width() && (line[x] & 0x00FFFFFFu) != transparent) ++x;
      if (x > start) row.append(QRect(start, y, x - start, 1));
    }
    // A row extends the band only when it directly follows it with the same runs at the same left
    // and right edges. Otherwise the band, possibly empty, is flushed and the row starts a new
    // one. Example: two rows each running from x 2 to 5 become {2,0,4,2}.
    const bool sameRuns = !band.isEmpty() && band.size() == row.size() && band.last().bottom() == y - 1 &&
                          std::equal(band.begin(), band.end(), row.begin(), [](const QRect& a, const QRect& b) {
                            return a.left() == b.left() && a.right() == b.right();
                          });
    if (sameRuns) {
      for (QRect& r : band) r.setBottom(y);
    } else {
      closeBand();
      band = row;
    }
  }
  closeBand();
  QRegion region;
  region.setRects(rects.constData(), static_cast<int>(rects.size()));
  setMask(region);
}

void BmpButton::SizeToContent() {
  if (!normal_.isNull()) resize(normal_.size());
}

QSize BmpButton::sizeHint() const { return normal_.isNull() ? QSize(16, 16) : normal_.size(); }

skin::BmpButtonFace BmpButton::face() const {
  const skin::BmpButtonFaceSet available{!pressed_.isNull(), !focused_.isNull(), !disabled_.isNull()};
  return skin::ChooseBmpButtonFace(isDown(), hasFocus(), hovered_, isEnabled(), available);
}

void BmpButton::paintEvent(QPaintEvent*) {
  const QImage* image = &normal_;
  switch (face()) {
    case skin::BmpButtonFace::Pressed:
      image = &pressed_;
      break;
    case skin::BmpButtonFace::Focused:
      image = &focused_;
      break;
    case skin::BmpButtonFace::Disabled:
      image = &disabled_;
      break;
    case skin::BmpButtonFace::Normal:
      break;
  }
  // Only the normal face can be null here, since a missing optional face is never chosen.
  if (image->isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), *image);
}

void BmpButton::Notify(std::uint32_t message) {
  emit notified(message, id_);
  if (parentWindow_) parentWindow_.PostMessage(message, static_cast<std::uint64_t>(id_), 0);
}

void BmpButton::mouseMoveEvent(QMouseEvent* event) {
  // Notifies only on the transition into hover, not on every move.
  if (!hovered_) {
    hovered_ = true;
    update();
    Notify(skin::kBmpBtnMouseHover);
  }
  QAbstractButton::mouseMoveEvent(event);
}

void BmpButton::leaveEvent(QEvent* event) {
  if (hovered_) {
    hovered_ = false;
    update();
    Notify(skin::kBmpBtnMouseLeave);
  }
  QAbstractButton::leaveEvent(event);
}

void BmpButton::mousePressEvent(QMouseEvent* event) {
  // The signal is emitted before the base class handles the press, so it comes ahead of the
  // pressed signal.
  if (event->button() == Qt::LeftButton) Notify(skin::kBmpBtnLButtonDown);
  QAbstractButton::mousePressEvent(event);
}

void BmpButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Notify(skin::kBmpBtnLButtonUp);
  QAbstractButton::mouseReleaseEvent(event);
}

}  // namespace quorvane::ui
