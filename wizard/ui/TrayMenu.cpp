/*
 * Draws the tray menu with a gradient band down its left edge, carrying the side title written
 * upwards. The menu is rebuilt from the tray window's entry list on each call to SetEntries.
 * Choosing an entry passes its command number to the callback given at construction.
 */
#include "wizard/ui/TrayMenu.h"

#include <QLinearGradient>
#include <QPainter>

namespace quorvane::ui {

TrayMenu::TrayMenu(std::function<void(int)> onCommand, QWidget* parent)
    : QMenu(parent), onCommand_(std::move(onCommand)) {
  setObjectName(QStringLiteral("trayMenu"));
  // The left margin reserves the band's width, so the items are laid out beside the band instead
  // of under it.
  setContentsMargins(kBandWidth, 0, 0, 0);
}

void TrayMenu::SetEntries(const std::vector<wizard::TrayMenuEntry>& entries, const QString& sideTitle) {
  clear();
  sideTitle_ = sideTitle;
  setAccessibleName(sideTitle);
  for (const auto& entry : entries) {
    // A command of 0 marks a separator and gets no action, so ActionFor never finds an entry for
    // command 0.
    if (entry.command == 0) {
      addSeparator();
      continue;
    }
    QAction* action = addAction(QString::fromStdString(entry.text));
    action->setData(entry.command);
    // The command is copied into the lambda because the entry reference does not outlive the loop.
    const int command = entry.command;
    connect(action, &QAction::triggered, this, [this, command] {
      if (onCommand_) onCommand_(command);
    });
  }
}

QAction* TrayMenu::ActionFor(int command) const {
  for (QAction* action : actions()) {
    if (!action->isSeparator() && action->data().toInt() == command) return action;
  }
  return nullptr;
}

void TrayMenu::paintEvent(QPaintEvent* event) {
  QMenu::paintEvent(event);
  QPainter painter(this);
  const QRect band(0, 0, kBandWidth, height());
  QLinearGradient gradient(band.bottomLeft(), band.topLeft());
  gradient.setColorAt(0.0, QColor(8, 53, 164));
  gradient.setColorAt(1.0, QColor(0x6f, 0x9c, 0xe8));
  painter.fillRect(band, gradient);
  // The title reads upwards from the bottom of the band.
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(15);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // After the origin moves to the band's bottom-left and the painter turns by -90 degrees, x runs
  // up the band and y across it. So the text rect is the band's height less 8 pixels at each end
  // long, and the band's width tall.
  painter.translate(band.left(), band.bottom());
  painter.rotate(-90);
  painter.drawText(QRect(8, 0, band.height() - 16, band.width()), Qt::AlignLeft | Qt::AlignVCenter, sideTitle_);
}

}  // namespace quorvane::ui
