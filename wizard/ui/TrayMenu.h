#pragma once
// The tray icon's menu: the entries of the tray window in order, with a
// band down the left side that carries the side title.

#include <QMenu>
#include <functional>
#include <vector>

#include "wizard/tray/CTrayWnd.h"

namespace quorvane::ui {

class TrayMenu final : public QMenu {
  Q_OBJECT

 public:
  static constexpr int kBandWidth = 26;

  // `onCommand` gets the command of the entry chosen.
  explicit TrayMenu(std::function<void(int command)> onCommand, QWidget* parent = nullptr);

  // Fills the menu anew (texts may have changed with the language).
  void SetEntries(const std::vector<wizard::TrayMenuEntry>& entries, const QString& sideTitle);
  const QString& sideTitle() const { return sideTitle_; }
  // The entry's action; null when the menu has none for the command.
  QAction* ActionFor(int command) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void(int)> onCommand_;
  QString sideTitle_;
};

}  // namespace quorvane::ui
