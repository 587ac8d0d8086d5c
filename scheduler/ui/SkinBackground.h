#pragma once
// Draws the skin's background plan (scheduler/skin/SkinBackgroundPlan.h)
// with a QPainter.

#include <QSize>
#include <vector>

#include "scheduler/skin/SkinBackgroundPlan.h"
#include "scheduler/skin/SkinStyle.h"
#include "scheduler/ui/SkinImages.h"

class QPainter;

namespace quorvane::ui {

// Steps whose bitmap cannot be loaded are skipped. In the band filled
// from a bitmap's last row, white pixels are transparent.
void PaintSkinBackground(QPainter& painter, const std::vector<skin::BackgroundOp>& plan, SkinImages& images);

// Plans and draws the background of `style` for a client area of `size`.
void PaintSkinBackground(QPainter& painter, const skin::CSkinStyle& style, QSize size, SkinImages& images);

}  // namespace quorvane::ui
