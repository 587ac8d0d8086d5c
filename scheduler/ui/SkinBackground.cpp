/*
 * Carries out a background plan of bitmap operations with a QPainter. Each op's bitmap is fetched
 * from the image cache and drawn either at its own size or stretched into the target. The
 * painter's state is saved and restored around the plan, so the change to smooth transformation
 * does not reach the caller.
 */
#include "scheduler/ui/SkinBackground.h"

#include <QPainter>

namespace quorvane::ui {
namespace {

QRect ToQRect(const skin::SkinRect& r) { return QRect(r.x, r.y, r.w, r.h); }

// The source row with white made transparent.
QImage RowWithoutWhite(const QImage& image, const QRect& source) {
  QImage row = image.copy(source).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < row.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(row.scanLine(y));
    for (int x = 0; x < row.width(); ++x) {
      // Alpha is masked off and only RGB is tested, so every pure white pixel becomes fully
      // transparent whatever its alpha was.
      if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu) line[x] = 0;
    }
  }
  return row;
}

}  // namespace

void PaintSkinBackground(QPainter& painter, const std::vector<skin::BackgroundOp>& plan, SkinImages& images) {
  painter.save();
  // Stretching one row or column must repeat its pixels, not blend them.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (const skin::BackgroundOp& op : plan) {
    const QImage& image = images.Get(op.bitmap);
    if (image.isNull()) continue;
    const QRect target = ToQRect(op.target);
    const QRect source = ToQRect(op.source);
    switch (op.step) {
      case skin::BackgroundStep::DrawOwnSize:
        // The source rectangle is drawn unscaled at the target's top-left corner; the target's
        // size is not used here.
        painter.drawImage(target.topLeft(), image, source);
        break;
      case skin::BackgroundStep::StretchLastRow:
        painter.drawImage(target, RowWithoutWhite(image, source));
        break;
      case skin::BackgroundStep::StretchLastColumn:
      case skin::BackgroundStep::StretchLastPixel:
        painter.drawImage(target, image, source);
        break;
    }
  }
  painter.restore();
}

void PaintSkinBackground(QPainter& painter, const skin::CSkinStyle& style, QSize size, SkinImages& images) {
  PaintSkinBackground(painter, skin::PlanSkinBackground(style, size.width(), size.height(), images.SizeLookup()),
                      images);
}

}  // namespace quorvane::ui
