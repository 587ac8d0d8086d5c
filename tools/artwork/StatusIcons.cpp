// The scheduler's small pictures: the list's status icons (24 x 20), the
// editor's Advanced toggle and the reminder's information picture. All are
// keyed with magenta.

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Drawers.h"
#include "tools/artwork/Palette.h"
#include "tools/artwork/Shapes.h"

namespace quorvane::artwork {
namespace {

using Painting = std::function<void(QPainter&)>;

// Paints one entry on a fresh canvas of the entry's size and flattens it with the entry's key
// against `matte`. The inner braces destroy the QPainter, which ends painting, before Flatten
// reads the image.
QImage Paint(const ArtworkEntry& e, const QColor& matte, const Painting& paint) {
  QImage canvas = NewCanvas(e.width, e.height);
  {
    QPainter p(&canvas);
    PreparePainter(p);
    paint(p);
  }
  return Flatten(canvas, e.key, matte);
}

// An arc of the circle around `c` from `fromDeg` to `toDeg` (counter-
// clockwise, 0 = right) with an arrow head at its end.
void CirclingArrow(QPainter& p, QPointF c, double radius, double fromDeg, double toDeg, const QColor& colour,
                   double width) {
  QPen pen(colour, width);
  // A flat cap stops the stroke exactly at the arc's end, where the arrow head's base is placed.
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
  // Qt takes angles in sixteenths of a degree, with a positive span running counter-clockwise. For
  // example, 30 to 150 becomes a start of 480 and a span of 1920.
  p.drawArc(box, static_cast<int>(fromDeg * 16), static_cast<int>((toDeg - fromDeg) * 16));
  const double t = toDeg * std::numbers::pi / 180;
  // The y term is subtracted because screen y grows downwards, so the point matches Qt's
  // counter-clockwise arc.
  const QPointF end(c.x() + radius * std::cos(t), c.y() - radius * std::sin(t));
  // `along` is the direction of travel at the arc's end, which is the derivative of (cos t, -sin
  // t). `out` is the radius direction. The head's point lies ahead along the travel direction and
  // its base spans the stroke radially. With width 2.4, head is 3.48: the point sits 3.83 ahead
  // and the base is 6.96 wide.
  const QPointF along(-std::sin(t), -std::cos(t));
  const QPointF out(std::cos(t), -std::sin(t));
  const double head = width * 1.45;
  QPolygonF tip;
  tip << end + along * head * 1.1 << end + out * head << end - out * head;
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(tip);
}

void Clock(QPainter& p, const QColor& face, double hourDeg, double minuteDeg) {
  // The 18 x 18 face is centred on (12, 10), the same centre the other status icons use. Its ring
  // is the face colour darkened to 125%.
  DrawClock(p, QRectF(3, 1, 18, 18), face.darker(125), face, hm::kWhite, hourDeg, minuteDeg, 2.0);
}

void RecordDot(QPainter& p, const QColor& ring, const QColor& dot, double dotSize) {
  p.setPen(QPen(ring, 2.4));
  p.setBrush(hm::kWhite);
  // The ring is centred on (12, 10) with radius 7.8. The dot's diameter is `dotSize`, so 6.5 and
  // 8.5 give the two sizes used below.
  p.drawEllipse(QRectF(4.2, 2.2, 15.6, 15.6));
  p.setPen(Qt::NoPen);
  p.setBrush(dot);
  p.drawEllipse(QPointF(12, 10), dotSize / 2, dotSize / 2);
}

void Series(QPainter& p, const QColor& colour) {
  // Two 120° arcs, one on top and one on the bottom. Each carries its head at its
  // counter-clockwise end, and 60° gaps are left at the left and right.
  CirclingArrow(p, QPointF(12, 10), 6.6, 30, 150, colour, 2.4);
  CirclingArrow(p, QPointF(12, 10), 6.6, 210, 330, colour, 2.4);
}

void ErrorDisc(QPainter& p) {
  p.setPen(QPen(hm::kRed.darker(125), 1));
  p.setBrush(hm::kRed);
  p.drawEllipse(QRectF(3.5, 1.5, 17, 17));
  DrawExclamation(p, QRectF(9.5, 4.5, 5, 11), hm::kWhite);
}

void WarningTriangle(QPainter& p) {
  QPolygonF triangle;
  triangle << QPointF(12, 1.2) << QPointF(21.8, 18.6) << QPointF(2.2, 18.6);
  QPen pen(hm::kAmber.darker(125), 1.2);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(hm::kAmber);
  p.drawPolygon(triangle);
  DrawExclamation(p, QRectF(9.6, 6.4, 4.8, 10.2), hm::kNight);
}

// The Advanced toggle: a disc with a double chevron pointing down.
void Arrow(QPainter& p, KeyState state) {
  QColor disc = hm::kHarbor;
  QColor chevron = hm::kWhite;
  QPointF shift(0, 0);
  // Pressed darkens the disc and moves the chevrons 1 pixel down. Disabled greys both. Focused
  // keeps the normal colours and only adds the ring below.
  if (state == KeyState::Pressed) {
    disc = hm::kDeep;
    shift = QPointF(0, 1);
  } else if (state == KeyState::Disabled) {
    disc = hm::kFog;
    chevron = hm::kPale;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(disc);
  p.drawEllipse(QRectF(1, 1, 18, 18));
  if (state == KeyState::Focused) {
    p.setPen(QPen(hm::kAccent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 16, 16));
  }
  QPen pen(chevron, 2);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  // Each chevron is 3.6 deep and spans x 6.2 to 13.8, centred on the disc's x of 10. The second
  // starts 4.4 lower than the first.
  for (const double y : {5.6, 10.0}) {
    QPolygonF v;
    v << QPointF(6.2, y) + shift << QPointF(10, y + 3.6) + shift << QPointF(13.8, y) + shift;
    p.drawPolyline(v);
  }
}

void Info(QPainter& p) {
  // The gradient runs over exactly the disc's vertical extent (y 2 to 46), lighter at the top.
  QLinearGradient fill(QPointF(0, 2), QPointF(0, 46));
  fill.setColorAt(0, hm::kBlue.lighter(125));
  fill.setColorAt(1, hm::kBlue.darker(130));
  p.setPen(QPen(hm::kBlue.darker(160), 1.2));
  p.setBrush(fill);
  p.drawEllipse(QRectF(2, 2, 44, 44));
  // A translucent white inner ring, inset 2.5 pixels, drawn over the filled disc.
  p.setPen(QPen(QColor(255, 255, 255, 90), 1.4));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(4.5, 4.5, 39, 39));
  p.setPen(Qt::NoPen);
  p.setBrush(hm::kWhite);
  // The dot and the rounded stem, both centred on x 24, the disc's centre.
  p.drawEllipse(QPointF(24, 13.5), 3.6, 3.6);
  p.drawRoundedRect(QRectF(20.8, 20, 6.4, 18), 2.4, 2.4);
}

}  // namespace

void AddStatusIconDrawers(DrawerMap& drawers) {
  using namespace res;
  // The position in this list is the icon's offset from kStatusIconBase: the first lambda is
  // kStatusIconBase + 0, and so on.
  const std::array<Painting, kStatusIconCount> status = {
      [](QPainter& p) { Clock(p, hm::kBlue, 90, 0); },
      [](QPainter& p) { Clock(p, hm::kBlue.lighter(118), 120, 0); },
      [](QPainter& p) { RecordDot(p, hm::kGreen, hm::kRed.darker(135), 6.5); },
      [](QPainter& p) { RecordDot(p, hm::kGreen, hm::kRed, 8.5); },
      [](QPainter& p) { Series(p, hm::kMist); },
      [](QPainter& p) { Series(p, hm::kTeal); },
      [](QPainter& p) { ErrorDisc(p); },
      [](QPainter& p) { WarningTriangle(p); },
  };
  for (int i = 0; i < kStatusIconCount; ++i) {
    // The painting is captured by copy, so each drawer keeps working after the local array is
    // gone.
    drawers[{ArtworkProgram::Scheduler, kStatusIconBase + i}] = [paint = status[i]](const ArtworkEntry& e) {
      return Paint(e, hm::kListMatte, paint);
    };
  }
  // The index s is cast straight to KeyState, so the drawer for kAdvanceArrowBase + s follows the
  // order of KeyState's first four enumerators.
  for (int s = 0; s < 4; ++s) {
    drawers[{ArtworkProgram::Scheduler, kAdvanceArrowBase + s}] = [s](const ArtworkEntry& e) {
      return Paint(e, hm::kDialogMatte, [s](QPainter& p) { Arrow(p, static_cast<KeyState>(s)); });
    };
  }
  drawers[{ArtworkProgram::Scheduler, kInfoPicture}] = [](const ArtworkEntry& e) {
    return Paint(e, hm::kDialogMatte, Info);
  };
}

}  // namespace quorvane::artwork
