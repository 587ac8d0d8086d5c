/*
 * Registers the font files and keeps their family names in globals that ArtFont reads, so
 * LoadArtworkFonts must succeed before any text is drawn. NewCanvas, PreparePainter and DrawText
 * set up and draw the pictures. Flatten then turns a finished premultiplied drawing into the form
 * its entry needs, either with its alpha or keyed and blended onto a matte.
 */
#include "tools/artwork/Canvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>

#ifndef QUORVANE_ARTWORK_FONT_SANS
#error "QUORVANE_ARTWORK_FONT_SANS must name DejaVuSans.ttf"
#endif

namespace quorvane::artwork {
namespace {

// Set only when all three fonts load. The bold file's family name is not kept; bold comes from
// setBold on the regular family.
QString g_latinFamily;
QString g_chineseFamily;

// 96 dots per inch: the value Qt would guess, fixed so it is never guessed.
constexpr int kDotsPerMeter = 3780;

platform::Result<QString> AddFont(const char* path) {
  const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
  // A negative id means the file was not loaded; an empty family list is treated the same way.
  const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) {
    return platform::MakeError(std::string("cannot load the font ") + path + " (run scripts/bootstrap)");
  }
  return families.front();
}

}  // namespace

platform::Status LoadArtworkFonts() {
  // Returns at the first font that fails, before either global is touched.
  const auto sans = AddFont(QUORVANE_ARTWORK_FONT_SANS);
  if (!sans) return sans.error();
  const auto bold = AddFont(QUORVANE_ARTWORK_FONT_SANS_BOLD);
  if (!bold) return bold.error();
  const auto chinese = AddFont(QUORVANE_ARTWORK_FONT_CJK);
  if (!chinese) return chinese.error();
  g_latinFamily = *sans;
  g_chineseFamily = *chinese;
  return platform::Status::Ok();
}

QFont ArtFont(double pixelSize, bool bold, Script script) {
  QFont font(script == Script::Chinese ? g_chineseFamily : g_latinFamily);
  // Rounds to the nearest whole pixel, because QFont pixel sizes are integers: 12.5 becomes 13.
  font.setPixelSize(static_cast<int>(pixelSize + 0.5));
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(
      QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias | QFont::NoFontMerging));
  font.setKerning(true);
  return font;
}

QFont FitFont(QFont font, const QString& text, double maxWidth) {
  // Steps down one pixel at a time and stops at 6 pixels even if the text is still too wide. For
  // example, a 17-pixel name 340 wide in a 330 area is measured again at 16, 15 and so on.
  while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(text) > maxWidth) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  return font;
}

QImage NewCanvas(int width, int height, const QColor& fill) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  image.fill(fill);
  return image;
}

void PreparePainter(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QImage Flatten(const QImage& drawn, KeyColour key, const QColor& matte) {
  if (key == KeyColour::Alpha) {
    // For PNGs, only the premultiplication is undone; nothing is keyed.
    QImage out = drawn.convertToFormat(QImage::Format_ARGB32);
    out.setDotsPerMeterX(kDotsPerMeter);
    out.setDotsPerMeterY(kDotsPerMeter);
    return out;
  }
  const QImage src = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out(src.size(), QImage::Format_RGB32);
  out.setDotsPerMeterX(kDotsPerMeter);
  out.setDotsPerMeterY(kDotsPerMeter);
  const QRgb keyRgb = key == KeyColour::Magenta ? qRgb(255, 0, 255) : qRgb(255, 255, 255);
  // A little below half, so thin strokes keep their shape at small sizes.
  constexpr int kCovered = 110;
  for (int y = 0; y < src.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      const int a = qAlpha(in[x]);
      // Pixels with alpha below 110 become the key colour; KeyColour::None skips this and blends
      // every pixel.
      if (key != KeyColour::None && a < kCovered) {
        line[x] = keyRgb;
        continue;
      }
      const auto blend = [&](int premultiplied, int back) {
        // Premultiplied colour plus the matte weighted by the uncovered part, rounded and clamped:
        // with a = 200, red 150 over matte red 20 gives 150 + (20 * 55 + 127) / 255 = 154.
        return std::min(255, premultiplied + (back * (255 - a) + 127) / 255);
      };
      QRgb rgb =
          qRgb(blend(qRed(in[x]), matte.red()), blend(qGreen(in[x]), matte.green()), blend(qBlue(in[x]), matte.blue()));
      // A covered pixel that blended to exactly the key colour would be read as transparent, so it
      // is nudged by one: magenta becomes (254, 0, 255) and white becomes (254, 255, 254).
      if (key != KeyColour::None && (rgb & 0xFFFFFFu) == (keyRgb & 0xFFFFFFu)) {
        rgb = qRgb(qRed(rgb) - 1, qGreen(rgb), qBlue(rgb) - (key == KeyColour::White ? 1 : 0));
      }
      line[x] = rgb;
    }
  }
  return out;
}

QImage WithoutPureWhite(QImage image) {
  // Converting to RGB32 drops any alpha; only exact 0xFFFFFF pixels are changed.
  image = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu) line[x] = qRgb(0xFE, 0xFE, 0xFE);
    }
  }
  return image;
}

void DrawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
              int flags) {
  // save and restore keep this font and pen from leaking into the caller's later drawing.
  painter.save();
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(rect, flags, text);
  painter.restore();
}

}  // namespace quorvane::artwork
