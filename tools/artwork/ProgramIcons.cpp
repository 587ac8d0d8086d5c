// The programs' icons: one rounded blue-grey tile per program with a white
// sign, drawn on a 256-unit grid and scaled to each size. Keywise's tray
// and window icon (303) is its desktop icon.

#include <QLinearGradient>
#include <QPolygonF>
#include <array>
#include <functional>

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Drawers.h"
#include "tools/artwork/Palette.h"
#include "tools/artwork/Shapes.h"

namespace quorvane::artwork {
namespace {

using Sign = std::function<void(QPainter&)>;

// Everything is on the 256-unit grid. First a translucent black rounded square, 6 units lower, as
// a drop shadow. Then the gradient tile, 224 square at (16, 16), with a dark outline. Last a faint
// white inner ring, inset 5 units with its radius 5 smaller so the corners stay parallel.
void Tile(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawRoundedRect(QRectF(16, 22, 224, 224), 52, 52);
  QLinearGradient fill(QPointF(0, 16), QPointF(0, 240));
  fill.setColorAt(0, hm::kSteel);
  fill.setColorAt(0.45, hm::kHarbor);
  fill.setColorAt(1, hm::kDeep);
  p.setBrush(fill);
  p.setPen(QPen(hm::kNight, 2));
  p.drawRoundedRect(QRectF(16, 16, 224, 224), 52, 52);
  p.setPen(QPen(QColor(255, 255, 255, 46), 4));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(21, 21, 214, 214), 47, 47);
}

// A 40-radius disc at the tile's lower right. Its thick deep-coloured outline separates it from
// the sign behind. Callers draw their own glyph on top, centred near (186, 186).
void Badge(QPainter& p, const QColor& colour) {
  p.setPen(QPen(hm::kDeep, 8));
  p.setBrush(colour);
  p.drawEllipse(QPointF(186, 186), 40, 40);
}

// save and restore confine the move and the tilt to the remote. The waves are then drawn in the
// plain grid, leaving (140, 70) towards 60°.
void KeywiseSign(QPainter& p) {
  p.save();
  p.translate(108, 150);
  p.rotate(-22);
  DrawRemote(p, QRectF(-27, -78, 54, 158));
  p.restore();
  DrawIrWaves(p, QPointF(140, 70), 60, 18, 15, 3, hm::kAccent, 11);
}

void SchedulerSign(QPainter& p) { DrawCalendar(p, QRectF(52, 50, 148, 156), hm::kPale, hm::kBlue, hm::kMist, true); }

// Three rows 48 units apart, from y = 62. The middle row gets a pale bar and a green tick, drawn
// after its box so the tick lies over it.
void KitrosterSign(QPainter& p) {
  p.setPen(Qt::NoPen);
  for (int row = 0; row < 3; ++row) {
    const double y = 62 + row * 48;
    p.setBrush(hm::kPale);
    p.drawRoundedRect(QRectF(52, y, 36, 36), 8, 8);
    p.setBrush(row == 1 ? hm::kPale : hm::kMist);
    p.drawRoundedRect(QRectF(102, y + 6, 104, 24), 8, 8);
    if (row == 1) DrawCheck(p, QRectF(50, y - 6, 44, 44), hm::kGreen, 10);
  }
}

void WakewardSign(QPainter& p) {
  DrawClock(p, QRectF(46, 44, 156, 156), hm::kPale, hm::kPale, hm::kDeep, 90, 0, 14);
  Badge(p, hm::kGreen);
  DrawPowerGlyph(p, QRectF(164, 164, 44, 44), hm::kWhite, 9);
}

// Each cell starts 8 units after the one before: row 0's cells start at x = 50, 118 and 170. The
// middle cell is in the accent colour, and other cells alternate pale and mist by column.
void IepgSign(QPainter& p) {
  p.setPen(Qt::NoPen);
  const std::array<std::array<double, 3>, 3> widths = {{{60, 44, 52}, {36, 80, 40}, {70, 50, 36}}};
  for (int row = 0; row < 3; ++row) {
    double x = 50;
    for (int col = 0; col < 3; ++col) {
      p.setBrush(row == 1 && col == 1 ? hm::kAccent : (col % 2 == 0 ? hm::kPale : hm::kMist));
      p.drawRoundedRect(QRectF(x, 58 + row * 42, widths[row][col], 32), 7, 7);
      x += widths[row][col] + 8;
    }
  }
  // The badge carries a down arrow: a vertical stroke with an open chevron, both in round-capped
  // white.
  Badge(p, hm::kBlue);
  QPen pen(hm::kWhite, 10);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.drawLine(QPointF(186, 164), QPointF(186, 204));
  QPolygonF head;
  head << QPointF(170, 190) << QPointF(186, 206) << QPointF(202, 190);
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(head);
}

QImage Icon(const ArtworkEntry& e, const Sign& sign) {
  QImage canvas = NewCanvas(e.width, e.height);
  QPainter p(&canvas);
  PreparePainter(p);
  // Scaling maps the 256-unit grid onto the entry's size, so a 48-pixel icon uses a factor of
  // 0.1875 and the same drawing serves every size.
  p.scale(e.width / 256.0, e.height / 256.0);
  Tile(p);
  sign(p);
  p.end();
  // Flattening onto a transparent matte leaves the tile's rounded corners see-through.
  return Flatten(canvas, e.key, Qt::transparent);
}

}  // namespace

void AddIconDrawers(DrawerMap& drawers) {
  using namespace res;
  // Each program's sign is registered at both icon sizes, so every program gets a 48 and a 256
  // icon drawn the same way.
  const std::array<std::pair<ArtworkProgram, Sign>, 5> signs = {{
      {ArtworkProgram::Scheduler, SchedulerSign},
      {ArtworkProgram::Keywise, KeywiseSign},
      {ArtworkProgram::Kitroster, KitrosterSign},
      {ArtworkProgram::Wakeward, WakewardSign},
      {ArtworkProgram::Iepg, IepgSign},
  }};
  for (const auto& [program, sign] : signs) {
    for (const int resource : {kProgramIcon48, kProgramIcon256}) {
      drawers[{program, resource}] = [sign](const ArtworkEntry& e) { return Icon(e, sign); };
    }
  }
  // The tray resource reuses Keywise's sign through the same Icon path, so it matches the desktop
  // icon at whatever size its row gives.
  drawers[{ArtworkProgram::Keywise, kKeywiseTrayIcon}] = [](const ArtworkEntry& e) { return Icon(e, KeywiseSign); };
}

}  // namespace quorvane::artwork
