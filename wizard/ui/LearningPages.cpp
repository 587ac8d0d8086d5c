/*
 * Builds the views of the learning, power test, channel test and finish pages, each paired with a
 * model made from the same context. WizardPageTable.cpp calls these by page class when this header
 * is part of the build. Both test pages share TestPageView and differ only in the Kind given to
 * their model: kPower for the power key, kChannel for conduction.
 */
#include "wizard/ui/LearningPages.h"

#include "wizard/ui/FinishPageView.h"
#include "wizard/ui/LearningPageView.h"
#include "wizard/ui/TestPageView.h"

namespace quorvane::ui {

std::unique_ptr<WizardPageView> MakeCLearningPageView(WizardContext& context, QWidget* parent) {
  return std::make_unique<LearningPageView>(context, MakeLearningPageModel(context), parent);
}

std::unique_ptr<WizardPageView> MakeCTestPowerKeyView(WizardContext& context, QWidget* parent) {
  return std::make_unique<TestPageView>(context, MakeTestPageModel(context, wizard::KeyTestPage::Kind::kPower), parent);
}

std::unique_ptr<WizardPageView> MakeCTestConductionPageView(WizardContext& context, QWidget* parent) {
  return std::make_unique<TestPageView>(context, MakeTestPageModel(context, wizard::KeyTestPage::Kind::kChannel),
                                        parent);
}

std::unique_ptr<WizardPageView> MakeCReadyToUsePageView(WizardContext& context, QWidget* parent) {
  return std::make_unique<FinishPageView>(context, MakeFinishPageModel(context), parent);
}

}  // namespace quorvane::ui
