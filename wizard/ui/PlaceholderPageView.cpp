#include "wizard/ui/PlaceholderPageView.h"

#include <QVBoxLayout>

namespace quorvane::ui {

using wizard::PageIndex;
using wizard::PageMove;
using wizard::StepDirection;

// The welcome page offers only Next, the ready-to-use page Back and Finish, and every other page
// Back and Next.
unsigned PlaceholderPage::OnSetActive(wizard::WizardSheetData&) {
  if (index_ == PageIndex::kWelcome) return wizard::kButtonNext;
  if (index_ == PageIndex::kReadyToUse) return wizard::kButtonBack | wizard::kButtonFinish;
  return wizard::kButtonBack | wizard::kButtonNext;
}

// Next is always allowed and gives no target, so the sheet steps in the stated direction;
// OnWizardBack does the same for Back.
PageMove PlaceholderPage::OnWizardNext(wizard::WizardSheetData&) { return PageMove{true, std::nullopt, StepDirection::kNext}; }

PageMove PlaceholderPage::OnWizardBack(wizard::WizardSheetData&) { return PageMove{true, std::nullopt, StepDirection::kBack}; }

PlaceholderPageView::PlaceholderPageView(PageIndex index, const QString& title, QWidget* parent)
    : WizardPageView(parent), model_(index) {
  // Named like the other page views: "page" followed by the model's dialog id.
  setObjectName(QStringLiteral("page%1").arg(model_.dialogId()));
  auto* label = new QLabel(title, this);
  label->setObjectName(QStringLiteral("placeholder"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 20px;"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
}

}  // namespace quorvane::ui
