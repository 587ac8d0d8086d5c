/*
 * Paints the simulated TV: a room backdrop, a bezel, a 4:3 screen and a status line under it, all
 * from the TvPicture in picture_. A repeating timer calls pollNow, which asks the simulator for
 * its status through the link, rebuilds picture_ with ShowOnTv, retitles the window, sets its
 * accessible description and schedules a repaint. paintEvent only reads picture_. The drawing
 * helpers size fonts, insets and banners as fractions of the screen rectangle, so the picture
 * scales with the window.
 */
#include "sim/ui/TvWindow.h"

#include <QFontMetricsF>
#include <QPen>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <random>
#include <tuple>

namespace quorvane::sim::ui {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

QFont PixelFont(double pixels, bool bold, bool mono = false) {
  QFont font(mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
  // Clamped to at least one pixel so a tiny window never sets a zero or negative size.
  font.setPixelSize(std::max(1, static_cast<int>(pixels)));
  font.setBold(bold);
  return font;
}

// The largest font up to `pixels` high in which `text` fits `width`.
QFont FittingFont(const QString& text, double pixels, double width, bool bold, bool mono = false) {
  // Scales the size by width over measured advance, e.g. 100 px text 400 wide into 300 becomes 75
  // px.
  QFont font = PixelFont(pixels, bold, mono);
  const double wide = QFontMetricsF(font).horizontalAdvance(text);
  if (wide > width && wide > 0) font.setPixelSize(std::max(1, static_cast<int>(pixels * width / wide)));
  return font;
}

// Text with a soft shadow, as an on-screen display draws it.
void ShadowText(QPainter& p, const QRectF& box, int flags, const QString& text, const QColor& colour) {
  // The shadow offset is 1.5 px up to a 42 px font and grows beyond it, e.g. 2 px at 56 px.
  const double offset = std::max(1.5, p.font().pixelSize() / 28.0);
  p.setPen(QColor(0, 0, 0, 120));
  p.drawText(box.translated(offset, offset), flags, text);
  p.setPen(colour);
  p.drawText(box, flags, text);
}

// A rounded dark label on the picture ("INPUT 1", the clock, the digits typed).
QRectF Pill(QPainter& p, QPointF anchor, Qt::Alignment corner, const QString& text, const QFont& font,
            const QColor& colour) {
  const QFontMetricsF metrics(font);
  // Padding grows with the font height, so pills keep their shape at any size.
  const double padX = metrics.height() * 0.45;
  const double padY = metrics.height() * 0.18;
  QSizeF size(metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY);
  QRectF box(anchor, size);
  // The anchor is the top-left corner unless AlignRight or AlignBottom makes it the right or
  // bottom edge.
  if (corner & Qt::AlignRight) box.moveRight(anchor.x());
  if (corner & Qt::AlignBottom) box.moveBottom(anchor.y());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 140));
  p.drawRoundedRect(box, size.height() / 2.6, size.height() / 2.6);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
  return box;
}

void Scanlines(QPainter& p, const QRectF& s) {
  p.setPen(Qt::NoPen);
  // Darkens one pixel row in every three, then adds a vignette and a glare over the whole screen.
  for (double y = s.top(); y < s.bottom(); y += 3) p.fillRect(QRectF(s.left(), y, s.width(), 1), QColor(0, 0, 0, 22));
  QRadialGradient vignette(s.center(), s.width() * 0.75);
  vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
  vignette.setColorAt(1.0, QColor(0, 0, 0, 150));
  p.fillRect(s, vignette);
  QLinearGradient glass(s.topLeft(), s.bottomRight());
  glass.setColorAt(0.0, QColor(255, 255, 255, 30));
  glass.setColorAt(0.35, QColor(255, 255, 255, 0));
  p.fillRect(s, glass);
}

void ProgrammePicture(QPainter& p, const QRectF& s, const TvPicture& tv) {
  QLinearGradient sky(s.topLeft(), s.bottomLeft());
  sky.setColorAt(0, QColor::fromHsv(tv.hue, 150, 185));
  sky.setColorAt(1, QColor::fromHsv((tv.hue + 30) % 360, 210, 50));
  p.fillRect(s, sky);
  // Two studio lights, so the picture is not flat.
  for (const auto& [fx, fy, radius, shift] : {std::tuple{0.22, 0.30, 0.45, 60}, std::tuple{0.82, 0.78, 0.38, 180}}) {
    QRadialGradient light(QPointF(s.left() + s.width() * fx, s.top() + s.height() * fy), s.width() * radius);
    light.setColorAt(0, QColor::fromHsv((tv.hue + shift) % 360, 110, 255, 110));
    light.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(s, light);
  }

  const QString channel = Text(tv.channel);
  p.setFont(PixelFont(s.height() * 0.05, true));
  const QRectF caption(s.left(), s.top() + s.height() * 0.22, s.width(), s.height() * 0.08);
  ShadowText(p, caption, Qt::AlignCenter, QStringLiteral("CHANNEL"), QColor(255, 255, 255, 220));
  // The channel number fits 80% of the screen width, at most 34% of its height.
  p.setFont(FittingFont(channel, s.height() * 0.34, s.width() * 0.8, true));
  const QRectF number(s.left(), s.top() + s.height() * 0.28, s.width(), s.height() * 0.40);
  ShadowText(p, number, Qt::AlignCenter, channel, Qt::white);

  const double inset = s.height() * 0.04;
  Pill(p, QPointF(s.right() - inset, s.bottom() - inset), Qt::AlignRight | Qt::AlignBottom, Text(tv.clock),
       PixelFont(s.height() * 0.06, true, true), Qt::white);
  if (!tv.typing.empty()) {
    // The 0.085 matches OccupiedBanner's height, so the typing pill sits below the banner when it
    // shows.
    const double top = s.top() + inset + (tv.occupied ? s.height() * 0.085 : 0);
    Pill(p, QPointF(s.right() - inset, top), Qt::AlignRight | Qt::AlignTop, Text(tv.typing),
         PixelFont(s.height() * 0.09, true, true), QColor(120, 255, 140));
  }
}

// A still of snow and a panel with the headline and its reason.
void EmptyPicture(QPainter& p, const QRectF& s, const TvPicture& tv, bool snow) {
  p.fillRect(s, snow ? QColor(12, 19, 34) : QColor(21, 22, 24));
  if (snow) {
    // The fixed seed draws the same dots on every repaint, so the snow stays a still image across
    // polls.
    std::minstd_rand random(311);
    std::uniform_real_distribution<double> where(0.0, 1.0);
    std::uniform_int_distribution<int> grey(70, 210);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 2600; ++i) {
      const int g = grey(random);
      p.fillRect(QRectF(s.left() + where(random) * s.width(), s.top() + where(random) * s.height(), 2, 2),
                 QColor(g, g, g + 15 > 255 ? 255 : g + 15, 80));
    }
  }
  const QRectF panel(s.left() + s.width() * 0.14, s.top() + s.height() * 0.34, s.width() * 0.72, s.height() * 0.30);
  p.setPen(QPen(QColor(255, 255, 255, 70), 1.5));
  p.setBrush(QColor(0, 0, 0, 175));
  p.drawRoundedRect(panel, 12, 12);
  const QString headline = Text(tv.headline);
  // The headline shrinks to fit 86% of the panel width.
  p.setFont(FittingFont(headline, s.height() * 0.10, panel.width() * 0.86, true));
  ShadowText(p, QRectF(panel.left(), panel.top() + panel.height() * 0.10, panel.width(), panel.height() * 0.45),
             Qt::AlignCenter, headline, QColor(245, 246, 248));
  p.setFont(PixelFont(s.height() * 0.036, false));
  p.setPen(QColor(200, 208, 220));
  p.drawText(panel.adjusted(panel.width() * 0.07, panel.height() * 0.58, -panel.width() * 0.07, -6),
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, Text(tv.reason));
}

void OccupiedBanner(QPainter& p, const QRectF& s) {
  // The banner's 8.5% height is the offset the pills use to clear it.
  const QRectF banner(s.left(), s.top(), s.width(), s.height() * 0.085);
  p.fillRect(banner, QColor(198, 40, 40, 235));
  const QString text = QString::fromLatin1(kOccupiedText);
  p.setFont(FittingFont(text, banner.height() * 0.46, banner.width() * 0.92, true));
  p.setPen(Qt::white);
  p.drawText(banner, Qt::AlignCenter, text);
}

}  // namespace

TvWindow::TvWindow(SimulatorLink& link, const platform::Clock& clock, QWidget* parent)
    : QWidget(parent), link_(link), clock_(clock) {
  setWindowTitle(QStringLiteral("TV - q311-sim"));
  setAccessibleName(QStringLiteral("TV"));
  setMinimumSize(360, 320);
  poll_ = new QTimer(this);
  poll_->setInterval(kPollMs);
  connect(poll_, &QTimer::timeout, this, &TvWindow::pollNow);
  poll_->start();
  // Polled once at once, so the first paint shows a real status instead of the default empty
  // kNoSimulator picture.
  pollNow();
}

void TvWindow::pollNow() {
  // Wall time in whole seconds since the epoch, as ShowOnTv expects.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(clock_.Wall().time_since_epoch()).count();
  // Status blocks the GUI thread up to the link's timeout, 400 ms as TvMain builds it.
  picture_ = ShowOnTv(link_.Status(), now);
  QString state;
  switch (picture_.mode) {
    case TvMode::kPicture: state = QStringLiteral("channel ") + Text(picture_.channel); break;
    case TvMode::kNoSignal: state = QStringLiteral("no signal"); break;
    case TvMode::kNoSimulator: state = QStringLiteral("no simulator"); break;
  }
  setWindowTitle(QStringLiteral("TV - ") + state + QStringLiteral(" - q311-sim"));
  setAccessibleDescription(Text(picture_.Describe()));
  // Only schedules a repaint; painting reads picture_ and never asks the simulator.
  update();
}

void TvWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF r = rect();

  QLinearGradient room(r.topLeft(), r.bottomLeft());
  room.setColorAt(0, QColor(58, 62, 70));
  room.setColorAt(1, QColor(30, 32, 36));
  p.fillRect(r, room);

  // Height kept free under the bezel for the wiring line.
  const double lineHeight = 34;
  const QRectF bezel = r.adjusted(16, 16, -16, -16 - lineHeight);
  QLinearGradient frame(bezel.topLeft(), bezel.bottomLeft());
  frame.setColorAt(0, QColor(30, 31, 34));
  frame.setColorAt(1, QColor(11, 12, 13));
  p.setPen(QPen(QColor(70, 73, 79), 1.5));
  p.setBrush(frame);
  p.drawRoundedRect(bezel, 24, 24);

  // The screen: 4:3 (the box's NTSC picture), centred above the brand strip.
  const QRectF room4x3 = bezel.adjusted(28, 26, -28, -58);
  // Width first, then limited by height: a 400 by 250 room gives h = 300, too tall, so h = 250 and
  // w = 333.3.
  double w = room4x3.width();
  double h = w * 3 / 4;
  if (h > room4x3.height()) {
    h = room4x3.height();
    w = h * 4 / 3;
  }
  // The screen is centred in the room left for it.
  const QRectF screen(room4x3.left() + (room4x3.width() - w) / 2, room4x3.top() + (room4x3.height() - h) / 2, w, h);
  p.setPen(QPen(QColor(0, 0, 0), 3));
  p.setBrush(Qt::black);
  p.drawRoundedRect(screen.adjusted(-3, -3, 3, 3), 12, 12);

  p.save();
  QPainterPath glass;
  glass.addRoundedRect(screen, 10, 10);
  // Clipped to the rounded glass so snow, lights, banner and pills stay within the screen.
  p.setClipPath(glass);
  switch (picture_.mode) {
    case TvMode::kPicture: ProgrammePicture(p, screen, picture_); break;
    case TvMode::kNoSignal: EmptyPicture(p, screen, picture_, true); break;
    case TvMode::kNoSimulator: EmptyPicture(p, screen, picture_, false); break;
  }
  if (picture_.occupied) OccupiedBanner(p, screen);
  // input is empty only on kNoSimulator, so the pill is left out there.
  if (!picture_.input.empty()) {
    const double inset = screen.height() * 0.04;
    Pill(p, QPointF(screen.left() + inset, screen.top() + inset + (picture_.occupied ? screen.height() * 0.085 : 0)),
         Qt::AlignLeft | Qt::AlignTop, Text(picture_.input), PixelFont(screen.height() * 0.04, true),
         QColor(235, 238, 242));
  }
  Scanlines(p, screen);
  p.restore();

  // Brand strip and the lamp: green with a picture, amber without, red
  // when the simulator does not answer.
  const QRectF strip(bezel.left(), screen.bottom() + 8, bezel.width(), bezel.bottom() - screen.bottom() - 8);
  QFont brand = PixelFont(11, true);
  brand.setLetterSpacing(QFont::AbsoluteSpacing, 4);
  p.setFont(brand);
  p.setPen(QColor(128, 134, 143));
  p.drawText(strip, Qt::AlignCenter, QStringLiteral("Q311 CAPTURE MONITOR"));
  // lamp_on is set only with a picture; amber marks no signal and red the remaining mode, no
  // simulator.
  const QColor lamp = picture_.lamp_on                        ? QColor(61, 220, 132)
                      : picture_.mode == TvMode::kNoSignal ? QColor(232, 166, 48)
                                                            : QColor(200, 52, 44);
  QRadialGradient glow(QPointF(bezel.right() - 44, strip.center().y()), 9);
  glow.setColorAt(0, lamp.lighter(150));
  glow.setColorAt(0.5, lamp);
  glow.setColorAt(1, QColor(lamp.red(), lamp.green(), lamp.blue(), 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(QPointF(bezel.right() - 44, strip.center().y()), 9, 9);

  const QRectF line(r.left() + 16, bezel.bottom() + 4, r.width() - 32, lineHeight - 4);
  p.setFont(PixelFont(12, false));
  p.setPen(QColor(201, 206, 214));
  // On kNoSimulator wiring is empty, so the line shows the error reason instead.
  const QString wiring = picture_.wiring.empty() ? Text(picture_.reason) : Text(picture_.wiring);
  // Elided in the middle so both ends of a long line stay readable.
  p.drawText(line, Qt::AlignCenter, QFontMetricsF(p.font()).elidedText(wiring, Qt::ElideMiddle, line.width()));
}

}  // namespace quorvane::sim::ui
