#pragma once
// The remote-control window: the simulated remote's keys, each pressing at
// the IR sensor and the box as "q311-sim press" does, with keyboard
// shortcuts, a lamp that blinks as a key sends, and a one-line display of
// what was sent.

#include <QWidget>
#include <map>

#include "sim/RemoteKey.h"
#include "sim/ui/SimulatorLink.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QTimer;

namespace quorvane::sim::ui {

class RemoteWindow : public QWidget {
  Q_OBJECT

 public:
  explicit RemoteWindow(SimulatorLink& link, QWidget* parent = nullptr);

  QAbstractButton* keyButton(RemoteKey key) const;
  QLabel* display() const { return display_; }
  QComboBox* aimBox() const { return aim_; }
  bool lampLit() const;

  // Presses the key on the simulated remote, as its button does.
  void press(RemoteKey key);

 private:
  void setLamp(bool lit);

  SimulatorLink& link_;
  std::map<RemoteKey, QAbstractButton*> buttons_;
  QLabel* display_ = nullptr;
  QLabel* lamp_ = nullptr;
  QComboBox* aim_ = nullptr;
  QTimer* lampOff_ = nullptr;
};

}  // namespace quorvane::sim::ui
