#pragma once
// The power test and the channel test on the screen: the instruction, the
// task, the keypad that sends the learned codes, and the two answers.

#include <memory>

#include "wizard/tests-pages/KeyTestPage.h"
#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageView.h"

class QButtonGroup;
class QRadioButton;

namespace quorvane::ui {

class IntervalKeypad;

class TestPageView final : public WizardPageView {
  Q_OBJECT

 public:
  TestPageView(WizardContext& context, std::unique_ptr<wizard::KeyTestPage> model, QWidget* parent = nullptr);

  wizard::WizardPage& model() override { return *model_; }
  wizard::KeyTestPage& test() { return *model_; }
  void Refresh() override;

  IntervalKeypad* keypad() const { return keypad_; }
  QRadioButton* correctRadio() const { return correct_; }
  QRadioButton* missingRadio() const { return missing_; }

 private:
  std::unique_ptr<wizard::KeyTestPage> model_;
  IntervalKeypad* keypad_ = nullptr;
  QButtonGroup* answers_ = nullptr;
  QRadioButton* correct_ = nullptr;
  QRadioButton* missing_ = nullptr;
};

std::unique_ptr<wizard::KeyTestPage> MakeTestPageModel(WizardContext& context, wizard::KeyTestPage::Kind kind);

}  // namespace quorvane::ui
