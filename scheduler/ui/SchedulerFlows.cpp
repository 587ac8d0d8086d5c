/*
 * Builds the list window's add, update and import flows as lambdas over one shared copy of the
 * flow context, so every flow and every callback it hands on uses that same context. Add and
 * update both open the schedule editor modally over the list. Each one sends a reload message to
 * the list when the editor's submit result asks for it. Import passes the editor to the
 * programme-guide import as a callback that only collects the user's programme, and lets the
 * import show errors and request the reload itself.
 */
#include "scheduler/ui/SchedulerFlows.h"

#include <QMessageBox>
#include <memory>

#include "platform/base/HResult.h"
#include "scheduler/app/SchedulerMessages.h"
#include "scheduler/iepg/IepgImport.h"
#include "scheduler/ui/ScheduleEditorDialog.h"

namespace quorvane::ui {

namespace {

// Opens the editor; true when the list must be read again.
bool RunEditor(const SchedulerFlowContext& context, ScheduleListWindow& list, ScheduleEditorDialog::Options options) {
  ScheduleEditorDialog dialog(context.editor, std::move(options), &list);
  dialog.exec();
  return dialog.submitResult().reload;
}

}  // namespace

ScheduleListWindow::Flows MakeSchedulerFlows(SchedulerFlowContext context) {
  // The context is moved into a shared_ptr because three lambdas capture it, and each capture
  // refers to the same context instead of copying the editor context and the remind callback.
  auto shared = std::make_shared<SchedulerFlowContext>(std::move(context));
  ScheduleListWindow::Flows flows;
  flows.add = [shared](ScheduleListWindow& list) {
    // The reminder runs to its end before the editor opens. An empty remind function is skipped.
    if (shared->remind) shared->remind();
    ScheduleEditorDialog::Options options;
    options.purpose = scheduler::EditorPurpose::Add;
    options.service = list.service();
    options.dataFolder = shared->dataFolder;
    if (RunEditor(*shared, list, std::move(options))) list.HandleMessage({scheduler::WM_RELOAD_SCHEDULES, 0, 0});
  };
  flows.update = [shared](ScheduleListWindow& list, const std::string& id) {
    TESKTV::SCHEDULE::ScheduleService* service = list.service();
    if (service == nullptr) return;
    auto read = service->GetScheduleProgram2(id);
    // A failed read, a failing result code inside the reply or an empty box ends the update
    // silently, without opening the editor.
    if (!read.ok() || platform::Failed(read->hr) || !read->box) return;
    ScheduleEditorDialog::Options options;
    options.purpose = scheduler::EditorPurpose::Update;
    options.record = *read->box;
    options.service = service;
    options.dataFolder = shared->dataFolder;
    if (RunEditor(*shared, list, std::move(options))) list.HandleMessage({scheduler::WM_RELOAD_SCHEDULES, 0, 0});
  };
  flows.importIepg = [shared](ScheduleListWindow& list, std::int64_t fileNumber) -> std::int64_t {
    scheduler::IepgImportContext import{shared->editor.clock, shared->editor.settings, shared->editor.texts,
                                        list.service(), {}, {}, {}};
    // The editor only collects the user's answer here: the import adds it
    // over the imported record.
    import.editor = [shared, &list](const wire::SCHEDULE_PROGRAM_BOX& record)
        -> std::optional<TESKTV::SCHEDULE::ScheduleProgram> {
      ScheduleEditorDialog::Options options;
      options.purpose = scheduler::EditorPurpose::Import;
      options.record = record;
      options.dataFolder = shared->dataFolder;
      ScheduleEditorDialog dialog(shared->editor, std::move(options), &list);
      // A cancelled dialog yields nullopt, which the import takes as the user declining. Only an
      // accepted dialog returns the model's programme.
      if (dialog.exec() != QDialog::Accepted) return std::nullopt;
      return dialog.model().program();
    };
    import.showError = [&list](const scheduler::EditorMessage& message) {
      QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(message.caption),
                      QString::fromStdString(message.text), QMessageBox::Ok, &list);
      box.setAccessibleName(box.windowTitle());
      box.exec();
    };
    import.reload = [&list] { list.HandleMessage({scheduler::WM_RELOAD_SCHEDULES, 0, 0}); };
    return scheduler::ImportIepgRecord(import, fileNumber);
  };
  return flows;
}

}  // namespace quorvane::ui
