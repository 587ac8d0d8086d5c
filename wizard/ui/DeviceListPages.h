#pragma once
// The device list of the tray's "Device Manager" entry, for the tray.

#include <QDialog>
#include <memory>

#include "wizard/ui/WizardContext.h"

class QWidget;

namespace quorvane::ui {

// The dialog with its model; schedules of a removed box are removed
// through the schedule service. The tray runs it with exec().
std::unique_ptr<QDialog> MakeDeviceManagerDialog(KeywiseContext& context, QWidget* parent);

}  // namespace quorvane::ui
