// The skinned message box backgrounds (605 x 485, one per program that
// carries the box) and the device lists' image strips (three images of
// 23 pixels, white keyed).

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Drawers.h"
#include "tools/artwork/Palette.h"
#include "tools/artwork/Shapes.h"

namespace quorvane::artwork {
namespace {

// Copies only the colour's RGB; c's own alpha is replaced, not combined.
QColor Alpha(const QColor& c, int alpha) { return QColor(c.red(), c.green(), c.blue(), alpha); }

// A closed shape whose top edge is a sine wave around baseY, sampled every 4 units and spanning
// 1.1 periods across the width, then filled down to the bottom corners.
QPainterPath Swell(double width, double height, double baseY, double amplitude, double phase) {
  QPainterPath path(QPointF(0, baseY));
  for (int x = 0; x <= static_cast<int>(width); x += 4) {
    path.lineTo(x, baseY + amplitude * std::sin(x / width * 2.2 * 3.14159265358979 + phase));
  }
  path.lineTo(width, height);
  path.lineTo(0, height);
  path.closeSubpath();
  return path;
}

void ListMark(QPainter& p, const QRectF& r) {
  p.setPen(Qt::NoPen);
  for (int row = 0; row < 3; ++row) {
    // Each of the three rows takes a third of the height less a 3-unit gap: a square bullet, then
    // a bar after a 4-unit space; the middle row is checked.
    const QRectF line(r.left(), r.top() + row * r.height() / 3, r.width(), r.height() / 3 - 3);
    p.setBrush(hm::kPale);
    p.drawRoundedRect(QRectF(line.left(), line.top(), line.height(), line.height()), 2, 2);
    p.setBrush(hm::kMist);
    p.drawRoundedRect(
        QRectF(line.left() + line.height() + 4, line.top() + 1, line.width() - line.height() - 4, line.height() - 2), 2,
        2);
    if (row == 1) DrawCheck(p, QRectF(line.left(), line.top(), line.height(), line.height()), hm::kGreen, 2);
  }
}

// A calm panel: the top band names the program, mist settles along the
// bottom; the middle stays plain for the white message and the buttons.
QImage MessageBox(const ArtworkEntry& e, bool wizard) {
  // Drawn in a 605 x 485 design space and scaled to the entry's size.
  constexpr double kW = 605, kH = 485;
  QImage canvas = NewCanvas(e.width, e.height);
  QPainter p(&canvas);
  PreparePainter(p);
  p.scale(e.width / kW, e.height / kH);
  QLinearGradient fill(QPointF(0, 0), QPointF(0, kH));
  fill.setColorAt(0, hm::kHarbor);
  fill.setColorAt(0.55, hm::kSlate);
  fill.setColorAt(1, hm::kDeep);
  p.fillRect(QRectF(0, 0, kW, kH), fill);
  QRadialGradient light(QPointF(kW * 0.3, kH * 0.35), kW * 0.6);
  light.setColorAt(0, QColor(255, 255, 255, 20));
  light.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(QRectF(0, 0, kW, kH), light);

  // The top 64 units are darkened and edged with an accent line; the title and mark are centred in
  // that band.
  p.fillRect(QRectF(0, 0, kW, 64), Alpha(hm::kNight, 120));
  p.setPen(QPen(Alpha(hm::kAccent, 160), 1.5));
  p.drawLine(QPointF(0, 64), QPointF(kW, 64));
  if (wizard) {
    DrawRemote(p, QRectF(26, 16, 14, 40));
    DrawIrWaves(p, QPointF(36, 18), 50, 5, 4.5, 3, hm::kAccent, 2);
  } else {
    ListMark(p, QRectF(22, 18, 32, 32));
  }
  DrawText(p, QRectF(68, 0, 400, 64), wizard ? QStringLiteral("Keywise") : QStringLiteral("Kitroster"),
           ArtFont(24, true), hm::kPale, Qt::AlignLeft | Qt::AlignVCenter);

  p.setPen(Qt::NoPen);
  p.setBrush(Alpha(hm::kMist, 26));
  // Three translucent waves at 84, 89 and 95 percent of the height (about 407, 432 and 461), each
  // with its own phase so the crests do not line up.
  p.drawPath(Swell(kW, kH, kH * 0.84, 10, 0.8));
  p.setBrush(Alpha(hm::kFog, 18));
  p.drawPath(Swell(kW, kH, kH * 0.89, 8, 2.6));
  p.setBrush(Alpha(hm::kNight, 70));
  p.drawPath(Swell(kW, kH, kH * 0.95, 5, 4.4));

  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(hm::kSteel, 2));
  // The 2-unit frame is inset by 1 so the stroke stays inside the image; the inner 1-unit line at
  // 3.5 is centred on a pixel row.
  p.drawRect(QRectF(1, 1, kW - 2, kH - 2));
  p.setPen(QPen(QColor(255, 255, 255, 30), 1));
  p.drawRect(QRectF(3.5, 3.5, kW - 7, kH - 7));
  p.end();
  return Flatten(canvas, e.key, hm::kDeep);
}

QImage DeviceList(const ArtworkEntry& e) {
  QImage canvas = NewCanvas(e.width, e.height);
  QPainter p(&canvas);
  PreparePainter(p);
  // No scaling: the strip holds three square cells as wide as the image is high, with the bin in
  // the first, the empty box in the second and the checked box in the third.
  const double cell = e.height;
  // Waste bin.
  DrawBin(p, QRectF(4, 3, cell - 8, cell - 6), hm::kSteel, hm::kPale);
  // Empty box, and the same box checked.
  for (int i = 1; i <= 2; ++i) {
    const QRectF box(i * cell + 4.5, 4.5, cell - 9, cell - 9);
    p.setPen(QPen(hm::kSteel, 1.6));
    p.setBrush(hm::kPale);
    p.drawRoundedRect(box, 3, 3);
    // The check's rectangle is widened up and to the right, so the tick reaches past the box's
    // corner.
    if (i == 2) DrawCheck(p, box.adjusted(-1, -3, 3, 1), hm::kGreen, 2.6);
  }
  p.end();
  return Flatten(canvas, e.key, hm::kListMatte);
}

}  // namespace

// The message box flag chooses the wizard's remote mark or the list mark and title; both programs
// share the same device list drawing.
void AddDialogDrawers(DrawerMap& drawers) {
  using namespace res;
  drawers[{ArtworkProgram::Keywise, kWizardMessageBox}] = [](const ArtworkEntry& e) { return MessageBox(e, true); };
  drawers[{ArtworkProgram::Kitroster, kKitrosterMessageBox}] = [](const ArtworkEntry& e) {
    return MessageBox(e, false);
  };
  drawers[{ArtworkProgram::Keywise, kWizardDeviceList}] = DeviceList;
  drawers[{ArtworkProgram::Kitroster, kKitrosterDeviceList}] = DeviceList;
}

}  // namespace quorvane::artwork
