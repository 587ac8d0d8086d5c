/*
 * Declares the Qt views of four introductory pages. Each owns its page model by value and hands it
 * out through model() for the wizard's page base. The welcome and naming views also give typed
 * read access to their models. The naming view alone overrides Refresh and exposes its edit box.
 */
#pragma once
// The views of the welcome, remote preparation, naming and
// preparation-for-learning pages.

#include <QLabel>
#include <QLineEdit>

#include "wizard/pages-intro/IdentificationPages.h"
#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageView.h"

namespace quorvane::ui {

class WelcomePageView final : public WizardPageView {
  Q_OBJECT

 public:
  // Building the page prepares the user's database folder on first run.
  WelcomePageView(WizardContext& context, const keydb::UserFolders& folders, QWidget* parent = nullptr);
  wizard::WizardPage& model() override { return model_; }
  const wizard::IrLearningWelcomePage& welcome() const { return model_; }

 private:
  wizard::IrLearningWelcomePage model_;
};


class GetReadyPageView final : public WizardPageView {
  Q_OBJECT

 public:
  GetReadyPageView(WizardContext& context, QWidget* parent = nullptr);
  wizard::WizardPage& model() override { return model_; }

 private:
  // Default-constructed, since the view's constructor gives it nothing from the context.
  wizard::GetReadyPage model_;
};

class BeforeLearningPageView final : public WizardPageView {
  Q_OBJECT

 public:
  BeforeLearningPageView(WizardContext& context, QWidget* parent = nullptr);
  wizard::WizardPage& model() override { return model_; }

 private:
  wizard::BeforeLearningPage model_;
};

class InputNamePageView final : public WizardPageView {
  Q_OBJECT

 public:
  InputNamePageView(WizardContext& context, QWidget* parent = nullptr);
  wizard::WizardPage& model() override { return model_; }
  const wizard::InputNamePage& naming() const { return model_; }
  void Refresh() override;

  QLineEdit* nameEdit() const { return edit_; }

 private:
  wizard::InputNamePage model_;
  // Created in the constructor with the view as its Qt parent.
  QLineEdit* edit_ = nullptr;
};

}  // namespace quorvane::ui
