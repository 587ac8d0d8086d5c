#pragma once
// The view of the interval page: the choice list, the custom value's edit
// box with its arrows and "ms" label, and the keypad that tries the
// interval on the box.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "wizard/pages-interval/IrSignalSpeed.h"
#include "wizard/ui/IntervalKeypad.h"
#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageView.h"

namespace quorvane::ui {

class IntervalPageView final : public WizardPageView {
  Q_OBJECT

 public:
  IntervalPageView(WizardContext& context, QWidget* parent = nullptr);
  wizard::WizardPage& model() override { return model_; }
  wizard::IrSignalSpeed& interval() { return model_; }
  void Refresh() override;

  QComboBox* choiceList() const { return choices_; }
  QLineEdit* customEdit() const { return edit_; }
  QToolButton* upArrow() const { return up_; }
  QToolButton* downArrow() const { return down_; }
  QLabel* msLabel() const { return ms_; }
  IntervalKeypad* keypad() const { return keypad_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowEdit();

  wizard::IrSignalSpeed model_;
  QComboBox* choices_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QLabel* ms_ = nullptr;
  IntervalKeypad* keypad_ = nullptr;
};

}  // namespace quorvane::ui
