#pragma once
// What the list window's buttons and messages open: the editor for an add
// or an update, and the import of a programme-guide record into it.

#include <functional>
#include <string>

#include "scheduler/editor/ScheduleEditorModel.h"
#include "scheduler/ui/ScheduleListWindow.h"

namespace quorvane::ui {

struct SchedulerFlowContext {
  scheduler::EditorContext editor;
  std::string dataFolder;
  // Sends WM_MCE_REMINDER to the main window and returns when it is done.
  std::function<void()> remind;
};

ScheduleListWindow::Flows MakeSchedulerFlows(SchedulerFlowContext context);

}  // namespace quorvane::ui
