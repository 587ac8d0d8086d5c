#pragma once
// The TV window: what the capture device sees at its selected input,
// drawn as a TV set. It asks the simulator for its status every half
// second and shows the box's picture (its channel large, a running clock,
// the number being typed), "no signal", or that no simulator answers, with
// the occupied state on top.

#include <QWidget>

#include "platform/clock/Clock.h"
#include "sim/ui/SimulatorLink.h"
#include "sim/ui/TvPicture.h"

class QTimer;

namespace quorvane::sim::ui {

class TvWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 500;

  TvWindow(SimulatorLink& link, const platform::Clock& clock, QWidget* parent = nullptr);

  // Asks the simulator now and shows the answer.
  void pollNow();
  const TvPicture& picture() const { return picture_; }
  QTimer* pollTimer() const { return poll_; }

  QSize sizeHint() const override { return {720, 620}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SimulatorLink& link_;
  const platform::Clock& clock_;
  TvPicture picture_;
  QTimer* poll_ = nullptr;
};

}  // namespace quorvane::sim::ui
