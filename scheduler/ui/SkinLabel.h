#pragma once
// A label the list window draws into a skin control's area: the area
// filled with the record's background colour, the text in its text colour,
// centred on one line.

#include <QColor>
#include <QRect>
#include <QString>

#include "scheduler/skin/SkinStyle.h"

class QPainter;

namespace quorvane::ui {

QColor ToQColor(skin::SkinColor color);

void PaintSkinLabel(QPainter& painter, const skin::SkinControl& record, const QRect& area, const QString& text);

}  // namespace quorvane::ui
