#pragma once
// The finish page on the screen: congratulations, what Finish does, and
// the option to create a first recording schedule (hidden for a Media
// Center launch).

#include <memory>

#include "wizard/finish/ReadyToUsePage.h"
#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageView.h"

class QCheckBox;

namespace quorvane::ui {

class FinishPageView final : public WizardPageView {
  Q_OBJECT

 public:
  FinishPageView(WizardContext& context, std::unique_ptr<wizard::ReadyToUsePage> model, QWidget* parent = nullptr);

  wizard::WizardPage& model() override { return *model_; }
  wizard::ReadyToUsePage& finish() { return *model_; }
  void Refresh() override;

  QCheckBox* scheduleOption() const { return option_; }

 private:
  std::unique_ptr<wizard::ReadyToUsePage> model_;
  QCheckBox* option_ = nullptr;
};

std::unique_ptr<wizard::ReadyToUsePage> MakeFinishPageModel(WizardContext& context);

}  // namespace quorvane::ui
