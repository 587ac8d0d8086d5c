#pragma once
// What every drawing family shares: the fonts (loaded from their files, so
// the output never depends on the machine's font configuration), blank
// canvases, and the step that turns a drawing with soft edges into a
// keyed bitmap.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include "common/artwork/ArtworkTable.h"
#include "platform/base/Result.h"

namespace quorvane::artwork {

// Registers DejaVu Sans (regular, bold) and WenQuanYi Micro Hei (Chinese)
// from the files the build names. Needs a QGuiApplication.
platform::Status LoadArtworkFonts();

enum class Script { Latin, Chinese };

// A font of the loaded families at an exact pixel size, without hinting,
// sub-pixel smoothing or fallback to other fonts.
QFont ArtFont(double pixelSize, bool bold = false, Script script = Script::Latin);

// The largest size up to `font`'s that keeps `text` within `maxWidth`.
QFont FitFont(QFont font, const QString& text, double maxWidth);

// A transparent (or filled) 32-bit canvas with a fixed resolution, so that
// the encoded files carry the same header on every machine.
QImage NewCanvas(int width, int height, const QColor& fill = Qt::transparent);

// Antialiasing on for shapes and text.
void PreparePainter(QPainter& painter);

// The drawing made opaque for a bitmap: pixels at least about half covered
// are blended onto `matte` (the surface the picture is shown on), the rest
// become the key colour; no covered pixel is left equal to the key colour.
// KeyColour::None blends everything onto the matte; Alpha keeps the
// drawing as it is.
QImage Flatten(const QImage& drawn, KeyColour key, const QColor& matte);

// Pure white nudged to 0xFEFEFE: for pieces whose stretched bands the
// skin engine draws with white transparent.
QImage WithoutPureWhite(QImage image);

// Text in a rectangle.
void DrawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
              int flags = Qt::AlignCenter);

}  // namespace quorvane::artwork
