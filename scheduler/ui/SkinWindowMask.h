#pragma once
// Clips a frameless skinned window to the skin's stepped outline.

#include <QPolygon>
#include <QSize>
#include <vector>

#include "scheduler/skin/SkinStyle.h"

class QWidget;

namespace quorvane::ui {

QPolygon ToQPolygon(const std::vector<skin::SkinPoint>& points);

// The outline for a client area of `size`; call again after every size change.
void ApplySkinOutline(QWidget& window, QSize size);
// The outline for the design size, used before the window has its final size.
void ApplySkinStartOutline(QWidget& window);

}  // namespace quorvane::ui
