/*
 * Paints a skin label by filling the area with the record's background colour and drawing the text
 * centred on one line. The painter's state is left unchanged for the caller.
 */
#include "scheduler/ui/SkinLabel.h"

#include <QPainter>

namespace quorvane::ui {

QColor ToQColor(skin::SkinColor color) {
  return QColor(skin::SkinRed(color), skin::SkinGreen(color), skin::SkinBlue(color));
}

void PaintSkinLabel(QPainter& painter, const skin::SkinControl& record, const QRect& area, const QString& text) {
  painter.save();
  painter.fillRect(area, ToQColor(record.bgcolor));
  painter.setPen(ToQColor(record.textcolor));
  painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
  painter.restore();
}

}  // namespace quorvane::ui
