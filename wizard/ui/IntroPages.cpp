/*
 * Factory functions that build each introductory page view, with its model, for the sheet's page
 * table. The four confirm pages share the ConfirmPageView class and differ only in the model
 * object passed to it. The welcome page reads its user folders from the environment at the moment
 * it is made.
 */
#include "wizard/ui/IntroPages.h"

#include "wizard/pages-intro/ChannelStylePages.h"
#include "wizard/ui/ConfirmPageView.h"
#include "wizard/ui/IntroPageViews.h"

namespace quorvane::ui {

std::unique_ptr<WizardPageView> MakeCIrLearningWelcomePageView(WizardContext& context, QWidget* parent) {
  // Folders are read from the environment on each call, not cached.
  return std::make_unique<WelcomePageView>(context, keydb::UserFolders::FromEnvironment(), parent);
}

std::unique_ptr<WizardPageView> MakeCGetReadyPageView(WizardContext& context, QWidget* parent) {
  return std::make_unique<GetReadyPageView>(context, parent);
}

std::unique_ptr<WizardPageView> MakeCInputNamePageView(WizardContext& context, QWidget* parent) {
  return std::make_unique<InputNamePageView>(context, parent);
}

std::unique_ptr<WizardPageView> MakeCConfirmDisplayView(WizardContext& context, QWidget* parent) {
  // Each confirm factory differs only in the model type it creates.
  return std::make_unique<ConfirmPageView>(std::make_unique<wizard::ConfirmDisplay>(), context, parent);
}

std::unique_ptr<WizardPageView> MakeCConfirmDigitView(WizardContext& context, QWidget* parent) {
  return std::make_unique<ConfirmPageView>(std::make_unique<wizard::ConfirmDigit>(), context, parent);
}

std::unique_ptr<WizardPageView> MakeCConfirmDigit2View(WizardContext& context, QWidget* parent) {
  return std::make_unique<ConfirmPageView>(std::make_unique<wizard::ConfirmDigit2>(), context, parent);
}

std::unique_ptr<WizardPageView> MakeCConfirmInputView(WizardContext& context, QWidget* parent) {
  return std::make_unique<ConfirmPageView>(std::make_unique<wizard::ConfirmInput>(), context, parent);
}

std::unique_ptr<WizardPageView> MakeCBeforeLearningPageView(WizardContext& context, QWidget* parent) {
  return std::make_unique<BeforeLearningPageView>(context, parent);
}

}  // namespace quorvane::ui
