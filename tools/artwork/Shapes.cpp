/*
 * Draws the shared figures onto a QPainter, each placed in the rectangle it is given. Positions
 * are mostly fractions of that rectangle, through At and Part, so a figure scales with its box.
 * Stroke widths come from the rectangle or from the caller. Every public drawer wraps its work in
 * save and restore, so pen, brush, clip and transform changes stay inside the call. DrawSetTopBox
 * builds on DrawSevenSegment, which builds on SevenSegmentDigit and Segment. DrawKeyCap also uses
 * DrawPowerGlyph and the text helpers for its labels.
 */
#include "tools/artwork/Shapes.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Palette.h"

namespace quorvane::artwork {
namespace {

// Maps fractions of r to a point. For example, (0.5, 0.5) is the centre and (1, 1) is the
// bottom-right corner.
QPointF At(const QRectF& r, double fx, double fy) { return {r.x() + fx * r.width(), r.y() + fy * r.height()}; }

// Maps a rectangle given as fractions of r. For example, Part(r, 0, 0, 1, 0.28) is the top 28% of
// r.
QRectF Part(const QRectF& r, double fx, double fy, double fw, double fh) {
  return {r.x() + fx * r.width(), r.y() + fy * r.height(), fw * r.width(), fh * r.height()};
}

// Round caps and joins let strokes end in rounded tips, which the arcs, checks and ticks below
// rely on.
QPen RoundPen(const QColor& colour, double width) {
  QPen pen(colour, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Segments a..g of the digits 0-9, bit 0 = a.
constexpr std::array<unsigned, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A segment is a hexagon with pointed ends, laid along from to to. If both ends share a y it is
// horizontal, otherwise vertical. Each end is pulled in by g so that neighbouring segments leave a
// hairline gap. For example, t = 2.6 gives g ≈ 0.47, and the points sit t/2 = 1.3 either side of
// the line.
QPolygonF Segment(QPointF from, QPointF to, double t) {
  const bool horizontal = from.y() == to.y();
  const double g = t * 0.18;  // the small gap where segments meet
  QPolygonF poly;
  if (horizontal) {
    const double x0 = from.x() + g, x1 = to.x() - g, y = from.y();
    poly << QPointF(x0, y) << QPointF(x0 + t / 2, y - t / 2) << QPointF(x1 - t / 2, y - t / 2) << QPointF(x1, y)
         << QPointF(x1 - t / 2, y + t / 2) << QPointF(x0 + t / 2, y + t / 2);
  } else {
    const double y0 = from.y() + g, y1 = to.y() - g, x = from.x();
    poly << QPointF(x, y0) << QPointF(x + t / 2, y0 + t / 2) << QPointF(x + t / 2, y1 - t / 2) << QPointF(x, y1)
         << QPointF(x - t / 2, y1 - t / 2) << QPointF(x - t / 2, y0 + t / 2);
  }
  return poly;
}

void SevenSegmentDigit(QPainter& p, double x, double y, double w, double h, unsigned lit, const QColor& on,
                       const QColor& off) {
  // Thickness is 13% of the digit height; for h = 20, t = 2.6. l, rgt, top and bot are inset by
  // t/2 so the pointed ends stay inside the digit box.
  const double t = h * 0.13;
  const double l = x + t / 2, rgt = x + w - t / 2, top = y + t / 2, mid = y + h / 2, bot = y + h - t / 2;
  // The order matters: index i here is bit i of the segment mask. The order runs top, upper right,
  // lower right, bottom, lower left, upper left, then middle.
  const std::array<QPolygonF, 7> seg = {
      Segment({l, top}, {rgt, top}, t), Segment({rgt, top}, {rgt, mid}, t), Segment({rgt, mid}, {rgt, bot}, t),
      Segment({l, bot}, {rgt, bot}, t), Segment({l, mid}, {l, bot}, t),     Segment({l, top}, {l, mid}, t),
      Segment({l, mid}, {rgt, mid}, t),
  };
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 7; ++i) {
    // Unlit segments are still drawn, in off, so the whole figure shows faintly behind the lit
    // ones.
    p.setBrush((lit >> i) & 1u ? on : off);
    p.drawPolygon(seg[i]);
  }
}

}  // namespace

// Sizes follow the rectangle's height. A 40-high key has a radius of 8 and a drop of 2.8. The face
// is inset by 1 on every side and shortened by the drop, so it is 35.2 high. The strip left at the
// bottom holds either the shadow or, when pressed, the face itself.
void DrawKeyCap(QPainter& p, const QRectF& r, std::string_view key, KeyState state) {
  p.save();
  const double radius = r.height() * 0.2;
  const bool pressed = state == KeyState::Pressed;
  const bool disabled = state == KeyState::Disabled;
  const double drop = r.height() * 0.07;
  QRectF face = r.adjusted(1, 1, -1, -1 - drop);
  // Pressing moves the face down by the drop onto where the shadow would be, so the key looks
  // pushed in.
  if (pressed) face.translate(0, drop);
  // Only the Normal and Focused states cast the shadow. A pressed key covers that spot, and a
  // disabled key looks flat.
  if (!pressed && !disabled) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(face.translated(0, drop), radius, radius);
  }
  QLinearGradient fill(face.topLeft(), face.bottomLeft());
  QColor label = hm::kDeep;
  QColor border = hm::kMist;
  if (disabled) {
    fill.setColorAt(0, QColor(0x5E, 0x74, 0x8A));
    fill.setColorAt(1, QColor(0x55, 0x6A, 0x80));
    label = QColor(0x95, 0xA8, 0xB9);
    border = QColor(0x6C, 0x82, 0x96);
  } else if (pressed) {
    fill.setColorAt(0, hm::kMist);
    fill.setColorAt(1, hm::kFog);
    label = hm::kNight;
    border = hm::kSteel;
  } else {
    fill.setColorAt(0, hm::kWhite);
    fill.setColorAt(0.5, hm::kPale);
    fill.setColorAt(1, hm::kFog);
  }
  p.setBrush(fill);
  p.setPen(QPen(border, 1));
  p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  // The ring is inset 1.1 with a radius 1 smaller, so it follows the outline just inside the
  // border.
  if (state == KeyState::Focused) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(hm::kAccent, 2.2));
    p.drawRoundedRect(face.adjusted(1.1, 1.1, -1.1, -1.1), radius - 1, radius - 1);
  }
  const QRectF glyph = face.adjusted(0, 0, 0, 0);
  // "dot" and "power" are drawn as shapes. All other keys get a text label.
  if (key == "dot") {
    p.setPen(Qt::NoPen);
    p.setBrush(label);
    const double d = face.height() * 0.22;
    p.drawEllipse(QRectF(face.center().x() - d / 2, face.center().y() - d / 2, d, d));
  } else if (key == "power") {
    const double s = face.height() * 0.56;
    DrawPowerGlyph(p, QRectF(face.center().x() - s / 2, face.center().y() - s / 2, s, s), disabled ? label : hm::kRed,
                   face.height() * 0.09);
  } else {
    // "plus100" and "ok" get fixed texts. Every other key shows only its first character, which is
    // the whole label for a one-character key such as "7".
    const QString text = key == "plus100" ? QStringLiteral("+100")
                         : key == "ok"    ? QStringLiteral("OK")
                                          : QString::fromUtf8(key.data(), 1);
    // A single character is set at 58% of the face height and a longer label at 44%. FitFont then
    // shrinks the font further if the text would overrun the face width minus 6.
    const double size = text.size() == 1 ? face.height() * 0.58 : face.height() * 0.44;
    DrawText(p, glyph, text, FitFont(ArtFont(size, true), text, face.width() - 6), label);
  }
  p.restore();
}

// Each digit is 0.54 h wide, with a gap of 0.2 h between digits. Only digits take space. For
// "12.3" with h = 10, there are 3 digits, so the total is 3·5.4 + 2·2 = 20.2, and drawing starts
// 10.1 left of the centre. With no digits nothing is drawn.
void DrawSevenSegment(QPainter& p, const QRectF& area, const QString& text, const QColor& on, const QColor& off) {
  p.save();
  const double h = area.height();
  const double w = h * 0.54;
  const double gap = h * 0.2;
  int digits = 0;
  for (const QChar c : text) digits += c.isDigit() ? 1 : 0;
  const double total = digits * w + (digits - 1) * gap;
  double x = area.center().x() - total / 2;
  const double y = area.y();
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!c.isDigit()) continue;
    // A '.' straight after a digit becomes a dot, centred in the gap to that digit's right. Other
    // non-digit characters are skipped with no space left for them.
    const bool dotAfter = i + 1 < text.size() && text[i + 1] == QLatin1Char('.');
    SevenSegmentDigit(p, x, y, w, h, kSegments[static_cast<std::size_t>(c.digitValue())], on, off);
    if (dotAfter) {
      const double d = h * 0.15;
      p.setBrush(on);
      p.drawEllipse(QRectF(x + w + (gap - d) / 2, y + h - d, d, d));
    }
    x += w + gap;
  }
  p.restore();
}

void DrawSetTopBox(QPainter& p, const QRectF& r, const QString& display) {
  p.save();
  const double radius = r.height() * 0.12;
  // Feet first, so the body covers their tops.
  p.setPen(Qt::NoPen);
  p.setBrush(hm::kNight);
  p.drawRoundedRect(Part(r, 0.08, 0.9, 0.12, 0.14), 2, 2);
  p.drawRoundedRect(Part(r, 0.80, 0.9, 0.12, 0.14), 2, 2);
  const QRectF body = Part(r, 0, 0, 1, 0.94);
  QLinearGradient fill(body.topLeft(), body.bottomLeft());
  fill.setColorAt(0, hm::kHarbor);
  fill.setColorAt(0.12, hm::kSlate);
  fill.setColorAt(1, hm::kDeep);
  p.setBrush(fill);
  p.setPen(QPen(hm::kNight, 1.5));
  p.drawRoundedRect(body, radius, radius);
  // A faint white line near the top edge gives the body a lit rim. It is drawn after the body so
  // it lies on top.
  p.setPen(QPen(QColor(255, 255, 255, 50), 1.2));
  p.drawLine(At(body, 0.04, 0.06), At(body, 0.96, 0.06));
  // Power LED and two small buttons on the left.
  p.setPen(Qt::NoPen);
  p.setBrush(hm::kGreen);
  const double led = body.height() * 0.1;
  p.drawEllipse(QRectF(At(body, 0.07, 0.5) - QPointF(led / 2, led / 2), QSizeF(led, led)));
  p.setBrush(hm::kHarbor);
  p.drawRoundedRect(Part(body, 0.15, 0.42, 0.08, 0.16), 2, 2);
  p.drawRoundedRect(Part(body, 0.26, 0.42, 0.08, 0.16), 2, 2);
  // The display window.
  const QRectF window = Part(body, 0.42, 0.24, 0.5, 0.52);
  p.setBrush(QColor(0x0A, 0x10, 0x16));
  p.setPen(QPen(QColor(0, 0, 0, 160), 1.2));
  p.drawRoundedRect(window, 3, 3);
  // The digits take 66% of the window height, centred vertically. Unlit segments use the accent
  // colour at alpha 26.
  const double digitHeight = window.height() * 0.66;
  DrawSevenSegment(p, QRectF(window.x(), window.center().y() - digitHeight / 2, window.width(), digitHeight), display,
                   hm::kAccent, QColor(hm::kAccent.red(), hm::kAccent.green(), hm::kAccent.blue(), 26));
  p.restore();
}

// Every size here is a fraction of the width, which keeps the proportions steady across scales.
// The rectangle is expected to be about three times as tall as it is wide.
void DrawRemote(QPainter& p, const QRectF& r) {
  p.save();
  const double w = r.width();
  QLinearGradient fill(r.topLeft(), r.topRight());
  fill.setColorAt(0, hm::kFog);
  fill.setColorAt(0.35, hm::kPale);
  fill.setColorAt(1, hm::kMist);
  p.setBrush(fill);
  p.setPen(QPen(hm::kSteel, w * 0.03));
  p.drawRoundedRect(r, w * 0.32, w * 0.32);
  p.setPen(Qt::NoPen);
  p.setBrush(hm::kNight);
  // Drawn in order: a dark slot at the top, a red power button at upper right, a round pad with an
  // inner button, and a 4 × 3 grid of keys. Each one is drawn over the remote's body.
  p.drawRoundedRect(Part(r, 0.34, 0.025, 0.32, 0.025), w * 0.04, w * 0.04);
  p.setBrush(hm::kRed);
  const double power = w * 0.2;
  p.drawEllipse(QRectF(At(r, 0.7, 0.1) - QPointF(power / 2, power / 2), QSizeF(power, power)));
  p.setBrush(hm::kHarbor);
  const double pad = w * 0.56;
  p.drawEllipse(QRectF(At(r, 0.5, 0.26) - QPointF(pad / 2, pad / 2), QSizeF(pad, pad)));
  p.setBrush(hm::kMist);
  const double ok = w * 0.22;
  p.drawEllipse(QRectF(At(r, 0.5, 0.26) - QPointF(ok / 2, ok / 2), QSizeF(ok, ok)));
  p.setBrush(hm::kSteel);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Columns start at 0.17, 0.41 and 0.65 of the width and are each 0.18 wide. Rows start every
      // 0.12 from 0.45, so the last row ends at 0.875 of the height.
      p.drawRoundedRect(Part(r, 0.17 + col * 0.24, 0.45 + row * 0.12, 0.18, 0.065), w * 0.05, w * 0.05);
    }
  }
  p.restore();
}

void DrawIrWaves(QPainter& p, const QPointF& origin, double directionDeg, double firstRadius, double spacing, int count,
                 const QColor& colour, double width) {
  p.save();
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < count; ++i) {
    QColor c = colour;
    // Each arc loses 150/count of alpha, using integer division. For count = 3 that gives 255, 205
    // and 155. max(1, count) keeps a count of 0 from dividing by zero, and such a count draws no
    // arcs anyway.
    c.setAlpha(255 - i * (150 / std::max(1, count)));
    p.setPen(RoundPen(c, width));
    const double radius = firstRadius + i * spacing;
    const QRectF box(origin.x() - radius, origin.y() - radius, 2 * radius, 2 * radius);
    // Qt arc angles are in sixteenths of a degree. Each arc spans 64°, from 32° before the
    // direction to 32° after it.
    p.drawArc(box, static_cast<int>((directionDeg - 32) * 16), 64 * 16);
  }
  p.restore();
}

// Drawn in order: the lid bar, the handle as an outlined rounded rectangle, the tapered body, then
// three ribs in the ribs colour. The ribs are at least 1 unit wide even in a tiny box.
void DrawBin(QPainter& p, const QRectF& r, const QColor& colour, const QColor& ribs) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRoundedRect(Part(r, 0.1, 0.13, 0.8, 0.11), r.width() * 0.04, r.width() * 0.04);
  p.setPen(QPen(colour, r.width() * 0.08));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(Part(r, 0.38, 0.04, 0.24, 0.12), r.width() * 0.03, r.width() * 0.03);
  QPolygonF body;
  body << At(r, 0.18, 0.28) << At(r, 0.82, 0.28) << At(r, 0.76, 0.96) << At(r, 0.24, 0.96);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(body);
  p.setPen(RoundPen(ribs, std::max(1.0, r.width() * 0.07)));
  for (const double x : {0.37, 0.5, 0.63}) p.drawLine(At(r, x, 0.4), At(r, x, 0.84));
  p.restore();
}

// The tick runs through three points given as fractions of r: down to the lower-middle corner,
// then up to the top right.
void DrawCheck(QPainter& p, const QRectF& r, const QColor& colour, double width) {
  p.save();
  p.setPen(RoundPen(colour, width));
  p.setBrush(Qt::NoBrush);
  QPainterPath path(At(r, 0.14, 0.54));
  path.lineTo(At(r, 0.40, 0.80));
  path.lineTo(At(r, 0.88, 0.22));
  p.drawPath(path);
  p.restore();
}

// The ring is inset by half the pen width so the stroke stays inside r. It sits 6% lower to leave
// room for the stem. The arc starts at 58° and sweeps 296° clockwise, which leaves a 64° gap
// centred on the top. The stem runs from the top edge down to the ring's centre.
void DrawPowerGlyph(QPainter& p, const QRectF& r, const QColor& colour, double width) {
  p.save();
  p.setPen(RoundPen(colour, width));
  p.setBrush(Qt::NoBrush);
  const QRectF ring = r.adjusted(width / 2, width / 2 + r.height() * 0.06, -width / 2, -width / 2);
  p.drawArc(ring, 58 * 16, -296 * 16);
  p.drawLine(QPointF(r.center().x(), r.top() + width / 2), QPointF(r.center().x(), ring.center().y()));
  p.restore();
}

// The stem narrows from 22% of the width at the top to 64% of that, 0.32 on each side, at 64% of
// the height. The dot, 1.05 times the stem's width, sits on the bottom edge.
void DrawExclamation(QPainter& p, const QRectF& r, const QColor& colour) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  const double bar = r.width() * 0.22;
  QPolygonF stem;
  stem << QPointF(r.center().x() - bar / 2, r.top()) << QPointF(r.center().x() + bar / 2, r.top())
       << QPointF(r.center().x() + bar * 0.32, r.top() + r.height() * 0.64)
       << QPointF(r.center().x() - bar * 0.32, r.top() + r.height() * 0.64);
  p.drawPolygon(stem);
  const double dot = bar * 1.05;
  p.drawEllipse(QRectF(r.center().x() - dot / 2, r.bottom() - dot, dot, dot));
  p.restore();
}

void DrawClock(QPainter& p, const QRectF& r, const QColor& rim, const QColor& face, const QColor& hands, double hourDeg,
               double minuteDeg, double rimWidth) {
  p.save();
  p.setPen(QPen(rim, rimWidth));
  p.setBrush(face);
  // Insetting by half the rim width keeps the whole stroke inside r.
  p.drawEllipse(r.adjusted(rimWidth / 2, rimWidth / 2, -rimWidth / 2, -rimWidth / 2));
  const QPointF c = r.center();
  const double d = std::min(r.width(), r.height());
  const auto hand = [&](double deg, double length) {
    QLineF line(c, c + QPointF(0, -length));
    // QLineF angles run counter-clockwise from 3 o'clock, so 90 − deg turns a clockwise-from-12
    // angle into Qt's. For example, hourDeg 90 gives angle 0, so the hand points to 3 o'clock.
    line.setAngle(90 - deg);
    return line;
  };
  p.setPen(RoundPen(hands, rimWidth * 0.85));
  // The minute hand is 0.32 of the smaller side and the hour hand 0.22. The hub is drawn last so
  // it covers where the hands meet.
  p.drawLine(hand(minuteDeg, d * 0.32));
  p.drawLine(hand(hourDeg, d * 0.22));
  p.setPen(Qt::NoPen);
  p.setBrush(hands);
  p.drawEllipse(c, rimWidth * 0.6, rimWidth * 0.6);
  p.restore();
}

void DrawCalendar(QPainter& p, const QRectF& r, const QColor& paper, const QColor& binding, const QColor& grid,
                  bool recordDot) {
  p.save();
  const double radius = r.width() * 0.12;
  // The page starts 8% down. The rings drawn later stand in the strip above it.
  const QRectF page = Part(r, 0, 0.08, 1, 0.92);
  QPainterPath outline;
  outline.addRoundedRect(page, radius, radius);
  p.setPen(Qt::NoPen);
  p.setBrush(paper);
  p.drawPath(outline);
  p.save();
  // Clipping to the rounded outline rounds the top corners of the binding strip to match the page.
  // The inner restore removes the clip before the grid is drawn.
  p.setClipPath(outline);
  p.setBrush(binding);
  p.drawRect(Part(page, 0, 0, 1, 0.28));
  p.restore();
  p.setBrush(grid);
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      // With the record dot, the lower-right cell is left out, because the dot covers that corner.
      if (recordDot && row == 1 && col == 2) continue;
      p.drawRoundedRect(Part(page, 0.14 + col * 0.26, 0.42 + row * 0.26, 0.18, 0.16), r.width() * 0.02,
                        r.width() * 0.02);
    }
  }
  p.setBrush(hm::kPale);
  // The rings are pale with a border 30% darker than the binding, and they reach from r's top edge
  // down into the strip.
  p.setPen(QPen(binding.darker(130), r.width() * 0.03));
  p.drawRoundedRect(Part(r, 0.22, 0, 0.1, 0.18), r.width() * 0.04, r.width() * 0.04);
  p.drawRoundedRect(Part(r, 0.68, 0, 0.1, 0.18), r.width() * 0.04, r.width() * 0.04);
  if (recordDot) {
    const double d = r.width() * 0.42;
    const QRectF dot(At(r, 0.8, 0.8) - QPointF(d / 2, d / 2), QSizeF(d, d));
    // The dot's outline is in the paper colour, which separates it from the page and the cells
    // beneath.
    p.setPen(QPen(paper, r.width() * 0.06));
    p.setBrush(hm::kRed);
    p.drawEllipse(dot);
  }
  p.restore();
}

}  // namespace quorvane::artwork
