#pragma once
// Validation of a schedule, and which records the monitor acts on. "now"
// is passed in, in seconds since 1970-01-01 UTC.

#include <cstdint>

#include "service/schedule/ScheduleProgram.h"

namespace TESKTV::SCHEDULE {

inline constexpr std::int32_t kMinutesPerDay = 1440;

// The week-day index (0 = Monday .. 6 = Sunday) of a point in local time.
int WeekDayIndex(std::int64_t pointInTime);

// Checks the record against the rules in order and, on the first that
// fails, stores its word in `error` and returns false; on success `error`
// is left as it is. An `interval` other than ONCE, DAILY or WEEKLY fails
// with the word of an invalid time setting ("ERROR_ID_5"), as nothing
// could ever start it. A schedule that is not WEEKLY gets exactly the week
// day of its start as its day.
bool Validate(ScheduleProgram& record, std::int64_t now);

// Whether the record passes every rule of Validate that does not depend on
// the current time (a ONCE schedule whose start has passed stays runnable:
// it may be in the middle of its start). Only runnable records are ever
// due, woken for or in the way of another schedule. A fresh check of the
// fields rather than a look at `error`: a status change stores a client's
// record, `error` included, without validation, and the conflict check
// overwrites `error` of valid records.
bool IsRunnable(const ScheduleProgram& record);

}  // namespace TESKTV::SCHEDULE
