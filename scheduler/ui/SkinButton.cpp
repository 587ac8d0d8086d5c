/*
 * Builds a skin button from its record. It loads the four face bitmaps through the image cache,
 * places the button at the design rectangle, and sets its tooltip and accessible name from the
 * language table. Press, release, focus in, focus out and enable changes each call Redraw. Redraw
 * picks a face from the reason, the current state and which faces loaded, then schedules a paint
 * that stretches that face over the whole button.
 */
#include "scheduler/ui/SkinButton.h"

#include <QEvent>
#include <QPainter>

namespace quorvane::ui {

SkinButton::SkinButton(const skin::SkinControl& record, SkinImages& images, const LanguageTable* language,
                       QWidget* parent)
    : QAbstractButton(parent),
      id_(record.id),
      designSize_(record.w, record.h),
      up_(images.Get(record.up)),
      down_(images.Get(record.down)),
      focus_(images.Get(record.focus)),
      disable_(images.Get(record.disable)) {
  setObjectName(QString::number(record.id));
  setGeometry(record.x, record.y, record.w, record.h);
  setFocusPolicy(Qt::StrongFocus);

  const std::string tip = language != nullptr ? skin::SkinButtonTooltip(record, *language)
                                              : skin::SkinButtonTooltipKey(record);
  if (!tip.empty()) setToolTip(QString::fromStdString(tip));
  // Every button gets a name for screen readers, also one without a tooltip.
  std::string name = tip;
  if (name.empty() && !record.tooltip.empty()) {
    // With no tooltip text, the record's tooltip key is looked up with "LAB" in the table, or used
    // as it is when there is no table.
    name = language != nullptr ? language->LookupOrKey("LAB", record.tooltip) : record.tooltip;
  }
  // The last fallback is the control id; for example, record id 7 gives the name "Button 7".
  setAccessibleName(QString::fromStdString(name.empty() ? "Button " + std::to_string(record.id) : name));

  connect(this, &QAbstractButton::pressed, this, [this] { Redraw(skin::SkinRedraw::Select); });
  connect(this, &QAbstractButton::released, this, [this] { Redraw(skin::SkinRedraw::Select); });
  // The first face is chosen here, before any paint; until then face_ is None.
  Redraw(skin::SkinRedraw::Entire);
}

void SkinButton::Redraw(skin::SkinRedraw reason) {
  const skin::SkinFaceSet available{!up_.isNull(), !down_.isNull(), !focus_.isNull(), !disable_.isNull()};
  face_ = skin::ChooseSkinButtonFace(reason, isDown(), hasFocus(), isEnabled(), available);
  update();
}

const QImage& SkinButton::ImageOf(skin::SkinFace face) const {
  // A shared null image is returned for None, so paintEvent draws nothing for that face.
  static const QImage kNone;
  switch (face) {
    case skin::SkinFace::Up:
      return up_;
    case skin::SkinFace::Down:
      return down_;
    case skin::SkinFace::Focus:
      return focus_;
    case skin::SkinFace::Disable:
      return disable_;
    case skin::SkinFace::None:
      break;
  }
  return kNone;
}

void SkinButton::paintEvent(QPaintEvent*) {
  const QImage& image = ImageOf(face_);
  if (image.isNull()) return;
  QPainter painter(this);
  painter.drawImage(rect(), image);
}

void SkinButton::focusInEvent(QFocusEvent* event) {
  QAbstractButton::focusInEvent(event);
  Redraw(skin::SkinRedraw::Focus);
}

void SkinButton::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  Redraw(skin::SkinRedraw::Focus);
}

void SkinButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) Redraw(skin::SkinRedraw::Entire);
}

}  // namespace quorvane::ui
