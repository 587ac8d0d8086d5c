#pragma once
// The view of one wizard page: a widget the sheet shows over its
// background picture, with white text on a transparent background. It
// shows its model's state and forwards what the user does to the model.

#include <QWidget>

#include "wizard/sheet/WizardPage.h"

namespace quorvane::ui {

class WizardPageView : public QWidget {
  Q_OBJECT

 public:
  explicit WizardPageView(QWidget* parent = nullptr) : QWidget(parent) {}
  virtual wizard::WizardPage& model() = 0;
  // Shows the model's state again (after the sheet called the model).
  virtual void Refresh() {}

 signals:
  // The page changed the sheet's background picture or wizard buttons
  // (an answer was picked); the sheet repaints and re-reads them.
  void sheetChanged();
  // The page wants the wizard buttons set (kButtonBack | kButtonNext ...).
  void buttonsChanged(unsigned buttons);
};

}  // namespace quorvane::ui
