// The wizard sheet's pictures (640 x 480): a calm page in the wizard's page
// colour with mist along the bottom, and for pictures 1-15 an example in a
// card on the right (x 400-616, y 64-400); the page's texts and answers
// belong on the left, the step banner over the top 40 pixels.

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QStringList>
#include <array>
#include <cmath>
#include <functional>

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Drawers.h"
#include "tools/artwork/Palette.h"
#include "tools/artwork/Shapes.h"

namespace quorvane::artwork {
namespace {

// The card spans x 400 to 616 and y 64 to 400. kCentre is its horizontal middle: 400 + 216 / 2 =
// 508.
const QRectF kCard(400, 64, 216, 336);
constexpr double kCentre = 508;

// Keeps the colour's RGB and replaces only its alpha.
QColor Alpha(const QColor& c, int alpha) { return QColor(c.red(), c.green(), c.blue(), alpha); }

// Returns a closed region under a sine line. The line is sampled every 4 pixels from x 0 to
// `width`, then runs down to the bottom corners. `periods` counts whole waves across the width.
// For example, width 640 with periods 1.3 gives t = 0.65 · 2π + phase at x 320.
QPainterPath Wave(double width, double height, double baseY, double amplitude, double phase, double periods) {
  QPainterPath path(QPointF(0, baseY));
  for (int x = 0; x <= static_cast<int>(width); x += 4) {
    const double t = x / width * periods * 2 * 3.14159265358979 + phase;
    path.lineTo(x, baseY + amplitude * std::sin(t));
  }
  path.lineTo(width, height);
  path.lineTo(0, height);
  path.closeSubpath();
  return path;
}

void Page(QPainter& p, double w, double h) {
  // Layers are painted in order, each over the last: the base colour, a faint light from the top
  // left, a darkening over the bottom 30%, then three waves.
  p.fillRect(QRectF(0, 0, w, h), hm::kPage);
  QRadialGradient light(QPointF(40, 20), 360);
  light.setColorAt(0, QColor(255, 255, 255, 16));
  light.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(QRectF(0, 0, w, h), light);
  QLinearGradient deep(QPointF(0, h * 0.7), QPointF(0, h));
  deep.setColorAt(0, Alpha(hm::kPageDeep, 0));
  deep.setColorAt(1, Alpha(hm::kPageDeep, 200));
  p.fillRect(QRectF(0, h * 0.7, w, h * 0.3), deep);
  p.setPen(Qt::NoPen);
  p.setBrush(Alpha(hm::kMist, 34));
  // For h = 480 the waves rest at y 398.4, 422.4 and 451.2. Each lower wave is drawn over the one
  // before.
  p.drawPath(Wave(w, h, h * 0.83, 9, 0.6, 1.3));
  p.setBrush(Alpha(hm::kFog, 26));
  p.drawPath(Wave(w, h, h * 0.88, 7, 2.4, 1.8));
  p.setBrush(Alpha(hm::kNight, 60));
  p.drawPath(Wave(w, h, h * 0.94, 5, 4.1, 2.2));
}

void Card(QPainter& p) {
  p.setPen(QPen(QColor(255, 255, 255, 48), 1.2));
  p.setBrush(QColor(255, 255, 255, 18));
  p.drawRoundedRect(kCard, 14, 14);
}

void Arrow(QPainter& p, double x, double top, double bottom) {
  QPen pen(QColor(255, 255, 255, 170), 3);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // The shaft stops 4 pixels short so that its round cap is hidden under the head. The head is 16
  // wide and 9 tall, with its point at `bottom`.
  p.drawLine(QPointF(x, top), QPointF(x, bottom - 4));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 170));
  QPolygonF head;
  head << QPointF(x - 8, bottom - 9) << QPointF(x + 8, bottom - 9) << QPointF(x, bottom);
  p.drawPolygon(head);
}

// Keys separated by plus signs, centred on the card.
void KeyRow(QPainter& p, const QStringList& keys, double y) {
  constexpr double kKeyW = 44, kKeyH = 32, kPlus = 18;
  // Width of the whole row. For three keys it is 3 · 44 + 2 · 18 = 168, so the row starts at 508 −
  // 84 = 424.
  const double total = keys.size() * kKeyW + (keys.size() - 1) * kPlus;
  double x = kCentre - total / 2;
  for (int i = 0; i < keys.size(); ++i) {
    DrawKeyCap(p, QRectF(x, y, kKeyW, kKeyH), keys[i].toStdString(), KeyState::Normal);
    x += kKeyW;
    // A plus sign goes only between keys, never after the last one.
    if (i + 1 < keys.size()) {
      DrawText(p, QRectF(x, y, kPlus, kKeyH - 2), QStringLiteral("+"), ArtFont(16, true), hm::kPale);
      x += kPlus;
    }
  }
}

void Sequence(QPainter& p, const QStringList& keys, const QString& channel) {
  // The layout is top to bottom: keys at y 112 to 144, an arrow from 158 to 204, then the box at
  // 222 to 280.
  KeyRow(p, keys, 112);
  Arrow(p, kCentre, 158, 204);
  DrawSetTopBox(p, QRectF(kCentre - 90, 222, 180, 58), channel);
}

void RemoteUp(QPainter& p, const QRectF& r) {
  DrawRemote(p, r);
  // The waves start 4 pixels above the remote's top centre.
  DrawIrWaves(p, QPointF(r.center().x(), r.top() - 4), 90, 10, 9, 3, hm::kAccent, 2.4);
}

void Battery(QPainter& p, const QRectF& r) {
  p.setPen(Qt::NoPen);
  p.setBrush(hm::kFog);
  // The terminal is 36% of the width and 8% of the height. The body starts at 6%, so it overlaps
  // the terminal's lower part.
  p.drawRoundedRect(QRectF(r.center().x() - r.width() * 0.18, r.top(), r.width() * 0.36, r.height() * 0.08), 2, 2);
  const QRectF body(r.left(), r.top() + r.height() * 0.06, r.width(), r.height() * 0.94);
  // A left-to-right gradient shades the body as a cylinder.
  QLinearGradient fill(body.topLeft(), body.topRight());
  fill.setColorAt(0, hm::kMist);
  fill.setColorAt(0.4, hm::kPale);
  fill.setColorAt(1, hm::kSteel);
  p.setBrush(fill);
  p.drawRoundedRect(body, 4, 4);
  p.setBrush(hm::kGreen);
  // A green band covers 18% to 48% of the body's height and carries a centred plus sign.
  p.drawRect(QRectF(body.left(), body.top() + body.height() * 0.18, body.width(), body.height() * 0.3));
  DrawText(p, QRectF(body.left(), body.top() + body.height() * 0.18, body.width(), body.height() * 0.3),
           QStringLiteral("+"), ArtFont(16, true), hm::kWhite);
}

void CaptureDevice(QPainter& p, const QRectF& r) {
  p.setPen(QPen(hm::kSteel, 4));
  // The cable is drawn before the body, so the body covers the cable's start. The cable then runs
  // to the card's right edge.
  p.drawLine(QPointF(r.right() - 4, r.center().y()), QPointF(kCard.right() - 2, r.center().y()));
  QLinearGradient fill(r.topLeft(), r.bottomLeft());
  fill.setColorAt(0, hm::kHarbor);
  fill.setColorAt(1, hm::kDeep);
  p.setPen(QPen(hm::kNight, 1.4));
  p.setBrush(fill);
  p.drawRoundedRect(r, 10, 10);
  // The IR sensor window faces down towards the remote.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x5A, 0x10, 0x18));
  p.drawRoundedRect(QRectF(r.center().x() - 14, r.bottom() - 9, 28, 7), 3, 3);
  p.setBrush(hm::kGreen);
  // A small green light near the top left corner.
  p.drawEllipse(QPointF(r.left() + 14, r.top() + 12), 3, 3);
}

void CheckBadge(QPainter& p, QPointF c, double d) {
  // The white outline sets the badge off from what lies behind it.
  p.setPen(QPen(hm::kWhite, 4));
  p.setBrush(hm::kGreen);
  p.drawEllipse(c, d / 2, d / 2);
  DrawCheck(p, QRectF(c.x() - d * 0.3, c.y() - d * 0.28, d * 0.6, d * 0.56), hm::kWhite, d * 0.11);
}

using Example = std::function<void(QPainter&)>;

// Everything is drawn in 640 x 480 coordinates and scaled to the entry's size, so the examples'
// coordinates hold for any size. A null example gives just the page without a card. The painter is
// ended before Flatten reads the canvas, which is flattened against the page colour.
QImage Picture(const ArtworkEntry& e, const Example& example) {
  QImage canvas = NewCanvas(e.width, e.height);
  QPainter p(&canvas);
  PreparePainter(p);
  p.scale(e.width / 640.0, e.height / 480.0);
  Page(p, 640, 480);
  if (example) {
    Card(p);
    example(p);
  }
  p.end();
  return Flatten(canvas, e.key, hm::kPage);
}

// The box's display, magnified above the box.
void Display(QPainter& p, const QString& channel) {
  const QRectF box(kCentre - 90, 272, 180, 58);
  DrawSetTopBox(p, box, channel);
  const double bodyHeight = box.height() * 0.94;
  // The window is reckoned from the box: it starts at 42% of the width and at 24% of 94% of the
  // height. For this box: x 493.6, y about 285.1, 90 wide, about 28.4 tall.
  const QRectF window(box.x() + 0.42 * box.width(), box.y() + 0.24 * bodyHeight, 0.5 * box.width(), 0.52 * bodyHeight);
  const QRectF panel(kCentre - 96, 112, 192, 88);
  p.setPen(QPen(QColor(255, 255, 255, 70), 1.2, Qt::DashLine));
  // Dashed lines run from the panel's lower corners, inset 10 pixels, to the window's upper
  // corners, linking the enlarged panel to the box.
  p.drawLine(QPointF(panel.left() + 10, panel.bottom()), window.topLeft());
  p.drawLine(QPointF(panel.right() - 10, panel.bottom()), window.topRight());
  p.setPen(QPen(hm::kSteel, 2));
  p.setBrush(QColor(0x0A, 0x10, 0x16));
  p.drawRoundedRect(panel, 12, 12);
  // The digits fill the panel less 20 pixels at the top and the bottom. The second colour is the
  // accent at alpha 26.
  DrawSevenSegment(p, panel.adjusted(0, 20, 0, -20), channel, hm::kAccent,
                   QColor(hm::kAccent.red(), hm::kAccent.green(), hm::kAccent.blue(), 26));
}

}  // namespace

void AddWizardPictureDrawers(DrawerMap& drawers) {
  using namespace res;
  // The plain background passes a null example, so it gets no card.
  drawers[{ArtworkProgram::Keywise, kWizardPlainBackground}] = [](const ArtworkEntry& e) {
    return Picture(e, nullptr);
  };
  // The position in this list is the picture's offset from kWizardPictureBase.
  const std::array<Example, kWizardPictureCount> examples = {
      [](QPainter& p) {
        DrawSetTopBox(p, QRectF(kCentre - 80, 104, 160, 52), QStringLiteral("12"));
        // The remote is rotated 8° about (508, 300). The save and restore keep that rotation off
        // the painter afterwards.
        p.save();
        p.translate(kCentre, 300);
        p.rotate(8);
        RemoteUp(p, QRectF(-22, -70, 44, 140));
        p.restore();
      },
      [](QPainter& p) {
        DrawRemote(p, QRectF(kCentre - 66, 104, 62, 190));
        Battery(p, QRectF(kCentre + 20, 150, 26, 78));
        Battery(p, QRectF(kCentre + 56, 150, 26, 78));
      },
      [](QPainter& p) {
        CaptureDevice(p, QRectF(kCentre - 64, 96, 128, 44));
        RemoteUp(p, QRectF(kCentre - 22, 224, 44, 140));
      },
      [](QPainter& p) {
        Sequence(p, {"1", "2"}, QStringLiteral("12"));
      },
      [](QPainter& p) {
        Sequence(p, {"1", "2", "ok"}, QStringLiteral("12"));
      },
      [](QPainter& p) {
        Sequence(p, {"plus100", "2", "3"}, QStringLiteral("123"));
      },
      [](QPainter& p) {
        Sequence(p, {"1", "2", "3"}, QStringLiteral("123"));
      },
      [](QPainter& p) {
        KeyRow(p, {"1", "2", "3"}, 96);
        KeyRow(p, {"plus100", "2", "3"}, 148);
        Arrow(p, kCentre, 194, 236);
        DrawSetTopBox(p, QRectF(kCentre - 90, 252, 180, 58), QStringLiteral("123"));
      },
      [](QPainter& p) { Display(p, QStringLiteral("1.2")); },
      [](QPainter& p) { Display(p, QStringLiteral("12.3")); },
      [](QPainter& p) { Display(p, QStringLiteral("12")); },
      [](QPainter& p) { Display(p, QStringLiteral("123.4")); },
      [](QPainter& p) { Display(p, QStringLiteral("123")); },
      [](QPainter& p) { Display(p, QStringLiteral("1234")); },
      [](QPainter& p) {
        CheckBadge(p, QPointF(kCentre, 168), 104);
        DrawSetTopBox(p, QRectF(kCentre - 90, 270, 180, 58), QStringLiteral("12"));
      },
  };
  for (int i = 0; i < kWizardPictureCount; ++i) {
    // Each drawer holds its own copy of the example, outliving the local array.
    drawers[{ArtworkProgram::Keywise, kWizardPictureBase + i}] = [example = examples[i]](const ArtworkEntry& e) {
      return Picture(e, example);
    };
  }
}

}  // namespace quorvane::artwork
