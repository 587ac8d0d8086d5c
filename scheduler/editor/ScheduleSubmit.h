#pragma once
// What happens to the edited schedule after Save: a new or imported one is
// added, a changed one updated, through the service.

#include <string>

#include "common/lang/LanguageTable.h"
#include "interface/record/ScheduleProgramBox.h"
#include "scheduler/schedule/ScheduleProgram.h"
#include "scheduler/schedule/ScheduleService.h"

namespace quorvane::scheduler {

enum class EditorPurpose {
  Add,     // a new schedule: AddScheduleProgram2
  Update,  // a schedule read from the service: UpdateScheduleProgram2
  Import,  // a programme-guide record: AddScheduleProgram2 over the imported record
};

struct SubmitResult {
  bool reload = false;  // the call was made (an add: and taken); the list refills
  // The text of a refused add's error number. The editor shows it and stays
  // open so that the user can change what the service refused; without a
  // text (an unknown number, no connection) nothing is shown.
  std::string errorText;
};

// A null service means there is no connection: nothing is called.
// `base` is the record the schedule is written over: zeroed for Add and
// Update, the imported record for Import (the fields the conversion does
// not write keep their imported values). An update reloads whatever the
// service answers: its error number is not shown.
SubmitResult SubmitSchedule(TESKTV::SCHEDULE::ScheduleService* service, EditorPurpose purpose,
                            const TESKTV::SCHEDULE::ScheduleProgram& program, wire::SCHEDULE_PROGRAM_BOX base,
                            const LanguageTable& texts);

}  // namespace quorvane::scheduler
