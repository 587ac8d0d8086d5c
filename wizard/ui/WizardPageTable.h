#pragma once
// The views of the thirteen pages in sheet order, each made by the factory
// of its facility; a page whose view the program does not have gets a
// placeholder.

#include <functional>
#include <memory>

#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageView.h"

class QWidget;

namespace quorvane::ui {

// Makes the view of one page (with its model); null leaves the page out.
using PageViewFactory =
    std::function<std::unique_ptr<WizardPageView>(wizard::PageIndex index, WizardContext& context, QWidget* parent)>;

// The program's own pages.
std::unique_ptr<WizardPageView> MakeWizardPageView(wizard::PageIndex index, WizardContext& context, QWidget* parent);

// The placeholder of a page.
std::unique_ptr<WizardPageView> MakePlaceholderPageView(wizard::PageIndex index, QWidget* parent);

// "CIrLearningWelcomePage" ... for a page index.
const char* PageClassName(wizard::PageIndex index);

}  // namespace quorvane::ui
