/*
 * Turns the skin's outline points into a QPolygon and sets it as the window mask, either for a
 * given client size or for the fixed start outline. WindingFill keeps the whole inside of the
 * polygon visible.
 */
#include "scheduler/ui/SkinWindowMask.h"

#include <QRegion>
#include <QWidget>

#include "scheduler/skin/SkinOutline.h"

namespace quorvane::ui {

QPolygon ToQPolygon(const std::vector<skin::SkinPoint>& points) {
  QPolygon polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const skin::SkinPoint& p : points) polygon << QPoint(p.x, p.y);
  return polygon;
}

void ApplySkinOutline(QWidget& window, QSize size) {
  window.setMask(QRegion(ToQPolygon(skin::SkinOutline(size.width(), size.height())), Qt::WindingFill));
}

void ApplySkinStartOutline(QWidget& window) {
  window.setMask(QRegion(ToQPolygon(skin::SkinStartOutline()), Qt::WindingFill));
}

}  // namespace quorvane::ui
