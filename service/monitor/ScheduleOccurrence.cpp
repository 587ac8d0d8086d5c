/*
 * Works out when each schedule next starts and, from that, which records of a list are due and
 * which start comes first. NextOccurrence walks the local days from today forward and takes the
 * first allowed day whose start has not passed. CollectDue and NearestTime run it on every enabled
 * runnable record, but with different grace: 1 minute when selecting due records, 0 when looking
 * for the earliest future start.
 */
#include "service/monitor/ScheduleOccurrence.h"

#include "platform/clock/LocalTime.h"
#include "service/monitor/LocalDays.h"
#include "service/monitor/ScheduleRules.h"

namespace TESKTV::SCHEDULE {

namespace platform = quorvane::platform;

namespace {

// A kDueNow record is selected when next <= now < next + 30, so a start at 10:00:00 is due from
// 10:00:00 through 10:00:29.
constexpr std::int64_t kDueNowSeconds = 30;
// A kDueSoon record is selected when now < next <= now + 60, so the start itself is excluded.
constexpr std::int64_t kDueSoonSeconds = 60;
// A week and a day: enough for a WEEKLY schedule whose only day is today
// and past, and for a day the local calendar skips.
constexpr int kDaysLookedAhead = 8;

}  // namespace

std::int64_t NextOccurrence(const ScheduleProgram& record, std::int64_t now, int graceMinutes) {
  const std::int32_t interval = record.GetInterval();
  if (interval != DAILY && interval != WEEKLY) return record.GetDTime();

  const platform::LocalDateTime start = platform::ToLocal(record.GetDTime());
  const platform::LocalDateTime local = platform::ToLocal(now);
  // The start of the current minute: at 10:15:42 this is 10:15:00. With grace 1, a 10:14 start
  // gives 10:14 + 60 s = 10:15:00, which is not before it, so the record still starts today.
  const std::int64_t thisMinute = now - local.second;
  const LocalDay today = LocalDayOf(now);
  const DayOfWeeks& days = record.GetDayOfWeeks();
  // A WEEKLY record without days runs on any day.
  bool everyDay = interval == DAILY;
  // A WEEKLY record counts as every day only when all its day flags are 0.
  if (!everyDay) {
    everyDay = true;
    for (std::int32_t day : days) everyDay = everyDay && day == 0;
  }

  for (int offset = 0; offset <= kDaysLookedAhead; ++offset) {
    const LocalDay day = today + offset;
    if (!everyDay && days[static_cast<std::size_t>(WeekDayOf(day))] == 0) continue;
    const std::optional<std::int64_t> at = StartOnLocalDay(day, start.hour, start.minute);
    // A day with no start is passed over, and the search moves to the next day.
    if (!at) continue;
    if (offset == 0 && *at + static_cast<std::int64_t>(graceMinutes) * 60 < thisMinute) continue;
    return *at;
  }
  // No day in the window produced a start, so the record falls back to its own dtime.
  return record.GetDTime();
}

ScheduleList CollectDue(const ScheduleList& list, DueMode mode, std::int64_t now) {
  ScheduleList due;
  for (const ScheduleRecord& record : list) {
    if (record->GetEnable() == 0 || !IsRunnable(*record)) continue;
    // Grace 1 keeps a start from the previous minute as today's, so kDueNow can still select it.
    const std::int64_t next = NextOccurrence(*record, now, 1);
    const bool selected = mode == DueMode::kDueNow ? next <= now && next + kDueNowSeconds > now
                                                   : now < next && next <= now + kDueSoonSeconds;
    if (selected) due.push_back(record);
  }
  return due;
}

std::int64_t NearestTime(const ScheduleList& list, std::int64_t now) {
  std::int64_t nearest = 0;
  for (const ScheduleRecord& record : list) {
    if (record->GetEnable() == 0 || !IsRunnable(*record)) continue;
    const std::int64_t next = NextOccurrence(*record, now, 0);
    // 0 stands for none, so the first future start always replaces it.
    if (next > now && (nearest == 0 || next < nearest)) nearest = next;
  }
  return nearest;
}

}  // namespace TESKTV::SCHEDULE
