#pragma once
// The list window's import of a programme-guide record: the handler posts
// the record's number (WM_IEPG_RECORD), the record is read from the
// exchange folder, shown in the schedule editor, and what the user saves
// is added through the service. The record file is only read, never
// changed or removed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "interface/record/ScheduleProgramBox.h"
#include "platform/clock/Clock.h"
#include "scheduler/editor/ScheduleEditorModel.h"
#include "scheduler/schedule/ScheduleProgram.h"
#include "scheduler/schedule/ScheduleService.h"

namespace quorvane::scheduler {

// What the import works with; everything must outlive the call.
struct IepgImportContext {
  const platform::Clock& clock;
  const SettingsStore& settings;
  const LanguageTable& texts;
  // Null when there is no connection: nothing can be added.
  TESKTV::SCHEDULE::ScheduleService* service = nullptr;
  // Runs the editor over the imported record (the record's values shown,
  // the user may change them): the schedule saved, or nothing when the
  // user cancelled.
  std::function<std::optional<TESKTV::SCHEDULE::ScheduleProgram>(const wire::SCHEDULE_PROGRAM_BOX&)> editor;
  // Shows the service's refusal in a plain OK box.
  std::function<void(const EditorMessage&)> showError;
  // The list refills (WM_RELOAD_SCHEDULES to the list window).
  std::function<void()> reload;
};

// Reads the record `fileName` in the Data Path folder, converts it, runs
// the editor and adds what the user saved over the imported record. 1 when
// the schedule was added or the user cancelled; 0 when the record could
// not be read or converted, there is no service connection (the editor is
// then not opened), or the service did not add it. Only the service's
// refusal reaches the user (its error-number text); everything else ends
// with a debug line.
int AddiEPGToSchedule(const IepgImportContext& context, std::string_view fileName);

// WM_IEPG_RECORD in the list window: the file name to the debug output,
// then AddiEPGToSchedule with it.
int ImportIepgRecord(const IepgImportContext& context, std::int64_t fileNumber);

}  // namespace quorvane::scheduler
