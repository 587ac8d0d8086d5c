/*
 * Builds the overview picture in two passes: first each entry is drawn through DrawEntry and
 * turned into a labelled thumbnail, then a flow layout assigns positions and heading rows. Only
 * then is the sheet allocated, because its height depends on the layout. The first drawing error
 * is returned and no sheet is made. Cells hold the thumbnails, and Placed points into the cells
 * vector, which is not changed after layout starts.
 */
#include "tools/artwork/ContactSheet.h"

#include <QFontMetricsF>
#include <algorithm>

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Palette.h"
#include "tools/artwork/Renderer.h"

namespace quorvane::artwork {
namespace {

constexpr int kSheetWidth = 1400;
constexpr int kMargin = 24;
constexpr int kGap = 14;
constexpr int kLabelHeight = 28;
// Also the basis of Thumb's downscaling.
constexpr int kLargest = 300;  // wider pictures are shown at this width
const QColor kSheetBackground(0xEE, 0xF2, 0xF5);

struct Cell {
  QImage thumb;
  QString resource;
  QString file;
  int width = 0;
};

// Keyed pixels as a checkerboard, so the shape shows as the program sees it.
QImage Shown(const QImage& image, KeyColour key) {
  QImage shown = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb keyRgb = key == KeyColour::Magenta ? qRgb(255, 0, 255) : qRgb(255, 255, 255);
  for (int y = 0; y < shown.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
    for (int x = 0; x < shown.width(); ++x) {
      const bool keyed =
          (key == KeyColour::Magenta || key == KeyColour::White) && (line[x] & 0xFFFFFFu) == (keyRgb & 0xFFFFFFu);
      if (keyed || key == KeyColour::Alpha) {
        // (x / 4 + y / 4) % 2 alternates the two greys every 4 pixels in each direction.
        const QRgb check = ((x / 4 + y / 4) % 2) ? qRgb(0xD6, 0xDC, 0xE2) : qRgb(0xF8, 0xF9, 0xFA);
        if (keyed) {
          line[x] = check;
        } else {
          const int a = qAlpha(line[x]);
          // Straight-alpha blend with rounding: foreground weighted by a, checker by 255 - a.
          const auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
          line[x] = qRgb(mix(qRed(line[x]), qRed(check)), mix(qGreen(line[x]), qGreen(check)),
                         mix(qBlue(line[x]), qBlue(check)));
        }
      }
    }
  }
  return shown;
}

QImage Thumb(const QImage& shown) {
  // Wider than 300 is scaled down keeping the aspect ratio; 64 or less on both sides is doubled by
  // nearest neighbour so single pixels stay crisp; anything else is kept as is.
  if (shown.width() > kLargest) {
    return shown.scaledToWidth(kLargest, Qt::SmoothTransformation);
  }
  if (std::max(shown.width(), shown.height()) <= 64) {
    return shown.scaled(shown.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  return shown;
}

QString Basename(const std::string& path) {
  // Without a slash, the whole string is the name.
  const auto slash = path.find_last_of('/');
  return QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1));
}

QString ProgramTitle(ArtworkProgram program) {
  switch (program) {
    case ArtworkProgram::Scheduler:
      return QStringLiteral("Velmora Scheduler");
    case ArtworkProgram::Keywise:
      return QStringLiteral("Keywise");
    case ArtworkProgram::Kitroster:
      return QStringLiteral("Kitroster");
    case ArtworkProgram::Wakeward:
      return QStringLiteral("TeskIrWakeward");
    case ArtworkProgram::Iepg:
      return QStringLiteral("TeskIEPG");
  }
  return {};
}

struct Placed {
  const Cell* cell;
  int x, y;
};
struct Heading {
  QString title;
  int y;
};

}  // namespace

platform::Result<QImage> ContactSheet(const std::vector<ArtworkEntry>& table, const DrawerMap& drawers) {
  const QFont label = ArtFont(10);
  const QFont heading = ArtFont(20, true);
  const QFontMetricsF metrics(label);
  std::vector<Cell> cells;
  cells.reserve(table.size());
  for (const ArtworkEntry& entry : table) {
    auto image = DrawEntry(entry, drawers);
    if (!image) return image.error();
    Cell cell;
    cell.thumb = Thumb(Shown(*image, entry.key));
    // Files without a resource number are known by their folder.
    const std::string folder = entry.path.substr(0, entry.path.find_last_of('/'));
    // Resource numbers of 60000 and above are labelled by their folder's name instead.
    cell.resource = entry.resource >= 60000 ? Basename(folder) : QString::number(entry.resource);
    cell.file = Basename(entry.path);
    // A cell is as wide as its thumbnail or its file name plus 2, whichever is larger, but never
    // wider than the 1352 pixels between the margins, so a wrapped cell always fits its new row.
    cell.width = std::max<int>(cell.thumb.width(), static_cast<int>(metrics.horizontalAdvance(cell.file)) + 2);
    cell.width = std::min(cell.width, kSheetWidth - 2 * kMargin);
    cells.push_back(std::move(cell));
  }

  // Flow layout, a new heading where the program changes.
  std::vector<Placed> placed;
  std::vector<Heading> headings;
  int x = kMargin, y = kMargin, rowHeight = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Headings follow runs in table order: a program that appears again after another gets a
    // second heading.
    const bool newProgram = i == 0 || table[i].program != table[i - 1].program;
    const Cell& cell = cells[i];
    if (newProgram) {
      // The first heading sits at the top margin; later ones come below the last row plus a
      // 28-pixel gap, and the heading itself takes 34 pixels.
      y += rowHeight + (i == 0 ? 0 : kGap * 2);
      headings.push_back({ProgramTitle(table[i].program), y});
      y += 34;
      x = kMargin;
      rowHeight = 0;
    } else if (x + cell.width > kSheetWidth - kMargin) {
      y += rowHeight + kGap;
      x = kMargin;
      rowHeight = 0;
    }
    placed.push_back({&cell, x, y});
    x += cell.width + kGap;
    // The row height covers the tallest thumbnail plus its two label lines.
    rowHeight = std::max(rowHeight, cell.thumb.height() + kLabelHeight);
  }
  const int height = y + rowHeight + kMargin;

  QImage sheet = NewCanvas(kSheetWidth, height, kSheetBackground);
  QPainter p(&sheet);
  PreparePainter(p);
  for (const Heading& h : headings) {
    DrawText(p, QRectF(kMargin, h.y, kSheetWidth - 2 * kMargin, 28), h.title, heading, hm::kDeep,
             Qt::AlignLeft | Qt::AlignVCenter);
    p.setPen(QPen(hm::kMist, 1));
    p.drawLine(QPointF(kMargin, h.y + 29.5), QPointF(kSheetWidth - kMargin, h.y + 29.5));
  }
  for (const Placed& at : placed) {
    p.drawImage(QPointF(at.x, at.y), at.cell->thumb);
    // Two 13-pixel label lines under the thumbnail: the resource, then the file name elided in the
    // middle to the cell's width.
    const QRectF text(at.x, at.y + at.cell->thumb.height() + 1, at.cell->width, 13);
    DrawText(p, text, at.cell->resource, label, hm::kDeep, Qt::AlignLeft | Qt::AlignTop);
    DrawText(p, text.translated(0, 13), metrics.elidedText(at.cell->file, Qt::ElideMiddle, at.cell->width), label,
             hm::kSteel, Qt::AlignLeft | Qt::AlignTop);
  }
  p.end();
  // The background is opaque, so dropping alpha loses nothing.
  return sheet.convertToFormat(QImage::Format_RGB32);
}

}  // namespace quorvane::artwork
