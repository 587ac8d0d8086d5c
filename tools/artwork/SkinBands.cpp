// The list window's skin: three bands for the edge-then-fill background
// (the engine stretches a band's last column to the right and the body
// band's last row downwards, so vertical detail lives only on the left and
// every last column is plain) and the faces of its five buttons.

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <array>
#include <functional>

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Drawers.h"
#include "tools/artwork/Palette.h"
#include "tools/artwork/Shapes.h"

namespace quorvane::artwork {
namespace {

// The title band's colour where the close button sits, and the button
// band's colour around the other faces.
const QColor& TitleColour() { return hm::kDeep; }
// Both band drawers and every button face take their background from these two accessors, so a
// face blends into the band behind it.
const QColor& BodyColour() { return hm::kSlate; }

// The glow covers only the first 260 pixels, from slate to the title colour. Past that the band is
// the plain title colour.
QImage TopBand(const ArtworkEntry& e) {
  QImage canvas = NewCanvas(e.width, e.height, TitleColour());
  QPainter p(&canvas);
  PreparePainter(p);
  QLinearGradient glow(QPointF(0, 0), QPointF(260, 0));
  glow.setColorAt(0, hm::kSlate);
  glow.setColorAt(1, TitleColour());
  p.fillRect(QRectF(0, 0, 260, e.height), glow);
  // Antialiasing is off for the one-pixel edge lines so they land on whole pixels. It is turned
  // back on for the icon and the title.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(hm::kHarbor);
  p.drawLine(0, 0, e.width - 1, 0);
  // Light top and left edges and a dark bottom edge. The bottom line starts at x = 1 so the left
  // highlight keeps the corner pixel.
  p.drawLine(0, 0, 0, e.height - 1);
  p.setPen(hm::kNight);
  p.drawLine(1, e.height - 1, e.width - 1, e.height - 1);
  p.setRenderHint(QPainter::Antialiasing, true);
  DrawCalendar(p, QRectF(11, 8, 18, 20), hm::kPale, hm::kSteel, hm::kMist, true);
  DrawText(p, QRectF(37, 0, 240, e.height - 1), QStringLiteral("Velmora Scheduler"), ArtFont(14, true), hm::kPale,
           Qt::AlignLeft | Qt::AlignVCenter);
  p.end();
  return WithoutPureWhite(canvas);
}

// Only column 0 differs from the body colour. Stretching the last column right or the last row
// down therefore adds no detail.
QImage FillBand(const ArtworkEntry& e) {
  QImage canvas = NewCanvas(e.width, e.height, BodyColour());
  QPainter p(&canvas);
  p.setPen(hm::kHarbor);
  p.drawLine(0, 0, 0, e.height - 1);
  p.end();
  return WithoutPureWhite(canvas);
}

QImage BottomBand(const ArtworkEntry& e) {
  QImage canvas = NewCanvas(e.width, e.height, BodyColour());
  QPainter p(&canvas);
  p.setPen(hm::kDeep);
  // A dark line at the top with a highlight just under it, a highlight down the left edge and a
  // dark bottom line. The right-most column and the rows in between stay plain.
  p.drawLine(0, 0, e.width - 1, 0);
  p.setPen(hm::kHarbor);
  p.drawLine(1, 1, e.width - 1, 1);
  p.drawLine(0, 0, 0, e.height - 1);
  p.setPen(hm::kNight);
  p.drawLine(1, e.height - 1, e.width - 1, e.height - 1);
  p.end();
  return WithoutPureWhite(canvas);
}

QPen RoundPen(const QColor& colour, double width) {
  QPen pen(colour, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Both strokes stop 2 units inside r so the round caps stay within it.
void Plus(QPainter& p, const QRectF& r, const QColor& c) {
  p.setPen(RoundPen(c, 2.4));
  p.drawLine(QPointF(r.center().x(), r.top() + 2), QPointF(r.center().x(), r.bottom() - 2));
  p.drawLine(QPointF(r.left() + 2, r.center().y()), QPointF(r.right() - 2, r.center().y()));
}

// Drawn in local units about the rectangle's centre, turned −45°: the body, a triangular tip
// towards −x, and a line in the face colour marking off the cap.
void Pencil(QPainter& p, const QRectF& r, const QColor& c, const QColor& face) {
  p.save();
  p.translate(r.center());
  p.rotate(-45);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(QRectF(-3.5, -2.6, 11.5, 5.2), 1.2, 1.2);
  QPolygonF tip;
  tip << QPointF(-4.6, -2.6) << QPointF(-4.6, 2.6) << QPointF(-9, 0);
  p.drawPolygon(tip);
  p.setPen(QPen(face, 1.1));
  p.drawLine(QPointF(5.2, -2.6), QPointF(5.2, 2.6));
  p.restore();
}

// One face: the band colour around it, a rounded face, its glyph.
QImage Face(const ArtworkEntry& e, int button, KeyState state) {
  // Button 4 is the close button. It sits on the title colour and has no rounded face, only state
  // marks and a cross.
  const bool close = button == 4;
  QImage canvas = NewCanvas(e.width, e.height, close ? TitleColour() : BodyColour());
  QPainter p(&canvas);
  PreparePainter(p);
  const QRectF whole(0, 0, e.width, e.height);
  QColor glyph = hm::kPale;
  QColor faceColour = hm::kHarbor;
  // Pressing shifts the glyph one pixel right and down. The close cross moves by only half of
  // that.
  const QPointF shift = state == KeyState::Pressed ? QPointF(1, 1) : QPointF(0, 0);
  if (close) {
    if (state == KeyState::Pressed) {
      p.setPen(Qt::NoPen);
      // Pressed shows a darkened red disc, and focused shows an accent ring. Disabled and normal
      // change only the cross's colour.
      p.setBrush(hm::kRed.darker(115));
      p.drawEllipse(whole.adjusted(1, 1, -1, -1));
      glyph = hm::kWhite;
    } else if (state == KeyState::Focused) {
      p.setPen(QPen(hm::kAccent, 1.6));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(whole.adjusted(1.6, 1.6, -1.6, -1.6));
      glyph = hm::kWhite;
    } else if (state == KeyState::Disabled) {
      glyph = hm::kSteel;
    } else {
      glyph = hm::kFog;
    }
    p.setPen(RoundPen(glyph, 2));
    const QPointF c = whole.center() + shift * 0.5;
    p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
    p.drawLine(c + QPointF(4, -4), c + QPointF(-4, 4));
    p.end();
    // Every face is returned as RGB32, so no alpha reaches the file.
    return canvas.convertToFormat(QImage::Format_RGB32);
  }
  const QRectF face = whole.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient fill(face.topLeft(), face.bottomLeft());
  QColor border = hm::kSteel;
  switch (state) {
    case KeyState::Normal:
    case KeyState::Focused:
      // Focused shares the normal fill and highlight line, and gets its accent ring further down.
      fill.setColorAt(0, hm::kHarbor.lighter(112));
      fill.setColorAt(1, hm::kHarbor);
      break;
    case KeyState::Pressed:
      fill.setColorAt(0, hm::kNight);
      fill.setColorAt(1, hm::kDeep);
      glyph = hm::kFog;
      break;
    case KeyState::Disabled:
      fill.setColorAt(0, QColor(0x34, 0x48, 0x5B));
      fill.setColorAt(1, QColor(0x34, 0x48, 0x5B));
      border = QColor(0x40, 0x56, 0x6A);
      glyph = QColor(0x62, 0x79, 0x8D);
      // faceColour follows the disabled fill, so the glyph cut-outs still match the face they sit
      // on.
      faceColour = QColor(0x34, 0x48, 0x5B);
      break;
  }
  p.setPen(QPen(border, 1));
  p.setBrush(fill);
  p.drawRoundedRect(face, 5, 5);
  if (state == KeyState::Normal || state == KeyState::Focused) {
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawLine(QPointF(5, 1.5), QPointF(e.width - 5, 1.5));
  }
  if (state == KeyState::Focused) {
    p.setPen(QPen(hm::kAccent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(face.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
  }
  const QRectF icon = QRectF(whole.center().x() - 8, whole.center().y() - 8, 16, 16).translated(shift);
  p.setBrush(Qt::NoBrush);
  // Buttons 0 to 2 get a plus, a pencil and a bin. Any other number falls to default and gets the
  // stacked bins.
  switch (button) {
    case 0:
      Plus(p, icon, state == KeyState::Disabled ? glyph : hm::kGreen.lighter(135));
      break;
    case 1:
      Pencil(p, icon, glyph, faceColour);
      break;
    case 2:
      DrawBin(p, icon.adjusted(1, 0, -1, 0), glyph, faceColour);
      break;
    default:
      // The back bin is moved left and up and darkened by 25%, except when disabled. The front bin
      // is drawn on top of it.
      DrawBin(p, icon.adjusted(-5, -1, -5, -3), glyph.darker(state == KeyState::Disabled ? 100 : 125), faceColour);
      // A rim in the face colour keeps the front bin apart from the back one.
      DrawBin(p, icon.adjusted(2.6, -0.4, 5.4, 2.4), faceColour, faceColour);
      DrawBin(p, icon.adjusted(4, 1, 4, 1), glyph, faceColour);
      break;
  }
  p.end();
  return canvas.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void AddSkinDrawers(DrawerMap& drawers) {
  using namespace res;
  drawers[{ArtworkProgram::Scheduler, kSkinTop}] = TopBand;
  drawers[{ArtworkProgram::Scheduler, kSkinFill}] = FillBand;
  drawers[{ArtworkProgram::Scheduler, kSkinBottom}] = BottomBand;
  for (int b = 0; b < kSkinButtonCount; ++b) {
    for (int s = 0; s < 4; ++s) {
      // The resource is the base plus 4 per button plus the state, in the enum's order Normal,
      // Pressed, Focused, Disabled. For example, button 2 focused is base + 10.
      drawers[{ArtworkProgram::Scheduler, kSkinButtonBase + 4 * b + s}] = [b, s](const ArtworkEntry& e) {
        return Face(e, b, static_cast<KeyState>(s));
      };
    }
  }
}

}  // namespace quorvane::artwork
