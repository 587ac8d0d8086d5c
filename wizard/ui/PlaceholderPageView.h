#pragma once
// A plain page that stands in for a page whose view the program does not
// have: it names the page, lets the user pass with Back and Next (Finish
// on the last page) and posts the page's step messages, so that the
// sheet's flow, banners and pictures can be seen around it.

#include <QLabel>

#include "wizard/ui/WizardPageView.h"

namespace quorvane::ui {

class PlaceholderPage final : public wizard::WizardPage {
 public:
  explicit PlaceholderPage(wizard::PageIndex index) : index_(index) {}
  wizard::PageIndex index() const override { return index_; }
  unsigned OnSetActive(wizard::WizardSheetData& sheet) override;
  wizard::PageMove OnWizardNext(wizard::WizardSheetData& sheet) override;
  wizard::PageMove OnWizardBack(wizard::WizardSheetData& sheet) override;

 private:
  wizard::PageIndex index_;
};

class PlaceholderPageView final : public WizardPageView {
  Q_OBJECT

 public:
  PlaceholderPageView(wizard::PageIndex index, const QString& title, QWidget* parent = nullptr);
  wizard::WizardPage& model() override { return model_; }

 private:
  PlaceholderPage model_;
};

}  // namespace quorvane::ui
