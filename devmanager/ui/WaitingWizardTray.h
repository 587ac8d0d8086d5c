#pragma once
// The wizard's tray window as "+" uses it from the dialog: the message
// that runs the wizard is answered only when the wizard closes, so it is
// sent from a worker thread while Qt's loop keeps the dialog painted. The
// dialog is disabled meanwhile, as it was blocked in the original.

#include <QPointer>
#include <QWidget>

#include "devmanager/dialog/LearningWizard.h"

namespace quorvane::ui {

class WaitingWizardTray final : public devmanager::LearningWizardTray {
 public:
  // `tray` does the sending; `window` is disabled while the wizard runs.
  WaitingWizardTray(devmanager::LearningWizardTray& tray, QWidget* window) : tray_(tray), window_(window) {}

  bool Exists() override { return tray_.Exists(); }
  platform::Status RunWizard() override;

  // True while the wizard runs.
  bool waiting() const { return waiting_; }

 private:
  devmanager::LearningWizardTray& tray_;
  QPointer<QWidget> window_;
  bool waiting_ = false;
};

}  // namespace quorvane::ui
