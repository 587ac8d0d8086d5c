/*
 * Checks every schedule rule in one ordered pass. Validate adds the rule that a start must not lie
 * in the past, writes the word of a failure and fills in the week day. IsRunnable runs the same
 * pass without that time rule.
 */
#include "service/monitor/ScheduleRules.h"

#include <algorithm>
#include <optional>

#include "platform/clock/LocalTime.h"
#include "service/monitor/ScheduleErrors.h"

namespace TESKTV::SCHEDULE {

namespace platform = quorvane::platform;

namespace {

// The first rule the record breaks; the start-in-the-past rule only when
// `now` is given.
std::optional<ScheduleError> BrokenRule(const ScheduleProgram& record, std::optional<std::int64_t> now) {
  if (record.GetID().empty()) return ScheduleError::kNoRecord;
  // A wake-up record may have a zero length, but the one-day limit on the next line applies to
  // every record.
  if (record.GetAction() != kWakeUpAction && record.GetTimeLen() <= 0) return ScheduleError::kBadLength;
  if (record.GetTimeLen() > kMinutesPerDay) return ScheduleError::kTooLong;
  const std::int32_t interval = record.GetInterval();
  // An unknown interval reports the start-passed word, whether or not `now` is given.
  if (interval != ONCE && interval != DAILY && interval != WEEKLY) return ScheduleError::kStartPassed;
  if (now && interval == ONCE && *now > record.GetDTime()) return ScheduleError::kStartPassed;
  if (interval == WEEKLY) {
    const DayOfWeeks& days = record.GetDayOfWeeks();
    if (std::none_of(days.begin(), days.end(), [](std::int32_t day) { return day != 0; })) {
      return ScheduleError::kNoWeekDay;
    }
  }
  return std::nullopt;
}

}  // namespace

// The weekday from ToLocal counts from Sunday as 0 and is shifted to count from Monday: Sunday 0
// becomes 6, and Monday 1 becomes 0.
int WeekDayIndex(std::int64_t pointInTime) { return (platform::ToLocal(pointInTime).weekday + 6) % 7; }

bool Validate(ScheduleProgram& record, std::int64_t now) {
  if (const std::optional<ScheduleError> broken = BrokenRule(record, now)) {
    record.SetError(std::string(ErrorWord(*broken)));
    return false;
  }
  if (record.GetInterval() != WEEKLY) {
    // Starts from all zeros, so any earlier flags are cleared and only the start's own day is set.
    DayOfWeeks days{};
    days[static_cast<std::size_t>(WeekDayIndex(record.GetDTime()))] = 1;
    record.SetDayOfWeeks(days);
  }
  return true;
}

bool IsRunnable(const ScheduleProgram& record) { return !BrokenRule(record, std::nullopt).has_value(); }

}  // namespace TESKTV::SCHEDULE
