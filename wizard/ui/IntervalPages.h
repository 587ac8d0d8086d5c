#pragma once
// The view (with its model) of the interval page, for the sheet's page table.

#include <memory>

#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageView.h"

class QWidget;

namespace quorvane::ui {

std::unique_ptr<WizardPageView> MakeCIrSignalSpeedView(WizardContext& context, QWidget* parent);

}  // namespace quorvane::ui
