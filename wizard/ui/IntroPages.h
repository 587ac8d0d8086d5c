/*
 * Declares one factory per identification and channel-entry page; each builds a view and its model
 * from the wizard context, with parent as the Qt parent.
 */
#pragma once
// The views (with their models) of the box identification and
// channel-entry pages, for the sheet's page table.

#include <memory>

#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageView.h"

// A forward declaration is enough, since only QWidget pointers appear here.
class QWidget;

namespace quorvane::ui {

std::unique_ptr<WizardPageView> MakeCIrLearningWelcomePageView(WizardContext& context, QWidget* parent);
std::unique_ptr<WizardPageView> MakeCGetReadyPageView(WizardContext& context, QWidget* parent);
std::unique_ptr<WizardPageView> MakeCInputNamePageView(WizardContext& context, QWidget* parent);
std::unique_ptr<WizardPageView> MakeCConfirmDisplayView(WizardContext& context, QWidget* parent);
std::unique_ptr<WizardPageView> MakeCConfirmDigitView(WizardContext& context, QWidget* parent);
std::unique_ptr<WizardPageView> MakeCConfirmDigit2View(WizardContext& context, QWidget* parent);
std::unique_ptr<WizardPageView> MakeCConfirmInputView(WizardContext& context, QWidget* parent);
std::unique_ptr<WizardPageView> MakeCBeforeLearningPageView(WizardContext& context, QWidget* parent);

}  // namespace quorvane::ui
