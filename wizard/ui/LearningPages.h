#pragma once
// The views (with their models) of the learning, test and finish pages,
// for the sheet's page table.

#include <memory>

#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageView.h"

class QWidget;

namespace quorvane::ui {

std::unique_ptr<WizardPageView> MakeCLearningPageView(WizardContext& context, QWidget* parent);
std::unique_ptr<WizardPageView> MakeCTestPowerKeyView(WizardContext& context, QWidget* parent);
std::unique_ptr<WizardPageView> MakeCTestConductionPageView(WizardContext& context, QWidget* parent);
std::unique_ptr<WizardPageView> MakeCReadyToUsePageView(WizardContext& context, QWidget* parent);

}  // namespace quorvane::ui
