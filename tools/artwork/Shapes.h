#pragma once
// Drawings used by more than one family: key caps, the set-top box with
// its LED display, the remote control, IR waves and small glyphs. Each
// draws into the rectangle it is given, at any scale.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <string_view>

namespace quorvane::artwork {

enum class KeyState { Normal, Pressed, Focused, Disabled };

// A keypad key cap; `key` is one of kKeypadKeys ("0".."9", "plus100",
// "dot", "power", "ok"). The rectangle includes room for the shadow.
void DrawKeyCap(QPainter& p, const QRectF& r, std::string_view key, KeyState state);

// Digits and dots ("123.4") as seven-segment LED digits centred in `area`;
// unlit segments show faintly in `off`.
void DrawSevenSegment(QPainter& p, const QRectF& area, const QString& text, const QColor& on, const QColor& off);

// A set-top box seen from the front, its display showing `display`.
void DrawSetTopBox(QPainter& p, const QRectF& r, const QString& display);

// A remote control standing upright (about 1 : 3).
void DrawRemote(QPainter& p, const QRectF& r);

// `count` arcs of IR light leaving `origin` towards `directionDeg` (0 =
// right, counter-clockwise), fading outwards.
void DrawIrWaves(QPainter& p, const QPointF& origin, double directionDeg, double firstRadius, double spacing, int count,
                 const QColor& colour, double width);

void DrawBin(QPainter& p, const QRectF& r, const QColor& colour, const QColor& ribs);
void DrawCheck(QPainter& p, const QRectF& r, const QColor& colour, double width);
void DrawPowerGlyph(QPainter& p, const QRectF& r, const QColor& colour, double width);
void DrawExclamation(QPainter& p, const QRectF& r, const QColor& colour);
// A clock face; the hands' angles are in degrees clockwise from 12.
void DrawClock(QPainter& p, const QRectF& r, const QColor& rim, const QColor& face, const QColor& hands, double hourDeg,
               double minuteDeg, double rimWidth);
// A calendar page with a binding strip; with a record dot at the lower right.
void DrawCalendar(QPainter& p, const QRectF& r, const QColor& paper, const QColor& binding, const QColor& grid,
                  bool recordDot);

}  // namespace quorvane::artwork
