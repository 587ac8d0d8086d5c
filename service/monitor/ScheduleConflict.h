#pragma once
// When two schedules conflict: when their real recording intervals meet.
// A schedule records, on each local day it runs, from the wall-clock start
// of that day (StartOnLocalDay: the time of day of `dtime`; a ONCE schedule
// at `dtime` itself) for its length in real minutes. Intervals are compared
// as points in time, so a recording over the night the clock goes forward
// ends an hour later on the clock, a start the clock skips moves past the
// gap, and a recording that passes midnight reaches into the next day
// whatever else runs on either day.
//
// Recurring schedules run for ever; they are compared over an ordinary
// week (where the wall clock and real time agree) and around every clock
// change of the coming year.

#include <cstdint>
#include <optional>
#include <vector>

#include "service/monitor/LocalDays.h"
#include "service/schedule/ScheduleProgram.h"

namespace TESKTV::SCHEDULE {

// A recording window: a start point and a length in minutes.
struct TimeWindow {
  std::int64_t start = 0;
  std::int32_t length = 0;
};

inline TimeWindow WindowOf(const ScheduleProgram& record) { return {record.GetDTime(), record.GetTimeLen()}; }

// Whether the half-open spans [start, start + length) overlap.
bool spanOverlap(const TimeWindow& p, const TimeWindow& q);
// Whether two windows that recur on the given week days meet in a week
// without clock changes: each from the wall-clock time of day of its start
// for its length, passing midnight into the following day (Sunday into
// Monday). Windows that only touch do not meet.
bool weekOverlap(const TimeWindow& p, const DayOfWeeks& pDays, const TimeWindow& q, const DayOfWeeks& qDays);

namespace conflict_detail {

// How a schedule records, as far as the conflict test needs it.
struct Times {
  bool runnable = false;
  bool once = false;
  std::int64_t length = 0;  // seconds
  // ONCE: its start; whether one offset is in force for days around it,
  // and then its start on the wall clock (seconds since 1970-01-01 local).
  std::int64_t start = 0;
  bool steady = false;
  std::int64_t wallStart = 0;
  // Recurring: the wall-clock start and the days it runs on, Monday first.
  int hour = 0;
  int minute = 0;
  bool days[7] = {};
};

struct Span {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// One clock change, and the local days around it on which a recording may
// cross the change or meet one that does.
struct ClockChange {
  std::int64_t instant = 0;  // the first second of the new offset
  std::int64_t offsetBefore = 0;
  std::int64_t offsetAfter = 0;
  LocalDay first = 0;
  LocalDay last = 0;
};

}  // namespace conflict_detail

// The conflict test of one new schedule against the records of a list:
// what it needs of the new schedule is worked out once, so a list of n
// records costs n cheap tests. Device and enable are the list's business.
class ConflictCheck {
 public:
  ConflictCheck(const ScheduleProgram& candidate, std::int64_t now);

  // Whether the existing record conflicts with the new schedule. A record
  // that is not runnable (IsRunnable) never conflicts, nor does an
  // existing ONCE schedule whose start has passed.
  bool Conflicts(const ScheduleProgram& existing);

 private:
  const std::vector<conflict_detail::ClockChange>& Changes();
  bool RecurringMeet(const conflict_detail::Times& existing);

  const std::int64_t now_;
  const conflict_detail::Times candidate_;
  // The clock changes of the coming year, and the candidate's intervals
  // around each; worked out when first needed.
  std::optional<std::vector<conflict_detail::ClockChange>> changes_;
  std::vector<std::vector<conflict_detail::Span>> candidateSpans_;
};

// ConflictCheck(candidate, now).Conflicts(existing).
bool CheckConflict(const ScheduleProgram& existing, const ScheduleProgram& candidate, std::int64_t now);

}  // namespace TESKTV::SCHEDULE
