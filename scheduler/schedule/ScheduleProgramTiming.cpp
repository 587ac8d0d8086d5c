// The rules of the schedule object that depend on "now": the validity
// check and where a schedule stands in the day and the week.

#include <string_view>

#include "scheduler/schedule/ScheduleProgram.h"
#include "scheduler/schedule/ScheduleTime.h"

namespace TESKTV::SCHEDULE {
inline namespace client {

namespace platform = quorvane::platform;

namespace {

constexpr std::int32_t kMaxMinutes = 1440;

}  // namespace

bool ScheduleProgram::Validate(const platform::Clock& clock, const quorvane::LanguageTable& texts) {
  std::string_view failed;
  if (ID_.empty()) {
    failed = "WARN_ERROR_ID_1";
  } else if (action_ != kWakeUpAction && timelen_ <= 0) {
    failed = "WARN_ERROR_ID_2";
  } else if (timelen_ > kMaxMinutes) {
    failed = "WARN_ERROR_ID_3";
  } else if (interval_ == kOnce && NowSeconds(clock) > start_) {
    failed = "WARN_ERROR_ID_5";
  } else if (interval_ == kWeekly) {
    bool anyDay = false;
    for (const std::int32_t flag : dayOfWeeks_) anyDay = anyDay || flag != 0;
    if (!anyDay) failed = "WARN_ERROR_ID_8";
  } else if (interval_ == kOnce || interval_ == kDaily) {
    // The flags of a once or daily schedule only show its start's weekday.
    dayOfWeeks_.fill(0);
    dayOfWeeks_[static_cast<std::size_t>(DayIndexOfWeekday(WeekdayOf(start_)))] = 1;
  }
  if (failed.empty()) return true;
  error_ = texts.LookupOrKey("WARN", failed);
  return false;
}

std::int64_t ScheduleProgram::NextOccurrence(int graceMinutes, const platform::Clock& clock) const {
  const std::int64_t now = NowSeconds(clock);
  const int nowMin = MinuteOfDay(now);
  const int startMin = MinuteOfDay(start_);
  const bool late = startMin < nowMin - graceMinutes;
  const int hour = startMin / 60;
  const int minute = startMin % 60;

  if (interval_ == kDaily) return AtTimeOnDay(now, late ? 1 : 0, hour, minute);
  if (interval_ != kWeekly) return start_;

  // Weekdays 1 = Sunday .. 7 = Saturday. Walk the flags from today (from
  // tomorrow when today's time has passed), counting the days passed over.
  const int today = WeekdayOf(now);
  int target = late ? today + 1 : today;
  const int firstIndex = late ? (today + 6) % 7 : DayIndexOfWeekday(today);
  for (int i = 0; i < kDayCount; ++i) {
    if (dayOfWeeks_[static_cast<std::size_t>((firstIndex + i) % kDayCount)] != 0) break;
    ++target;
  }
  if (target > 7) target -= 7;
  int days = target - today;
  if (target < today) {
    days += 7;
  } else if (target == today && late) {
    days = 7;
  }
  return AtTimeOnDay(now, days, hour, minute);
}

bool ScheduleProgram::IsRecordingNow(const platform::Clock& clock) const {
  const std::int64_t now = NowSeconds(clock);
  const int nowMin = MinuteOfDay(now);
  const int startMin = MinuteOfDay(start_);
  const long long endMin = static_cast<long long>(startMin) + timelen_;
  if (interval_ == kWeekly && GetDayOfWeek(DayIndexOfWeekday(WeekdayOf(now))) == 0) return false;
  return startMin <= nowMin && nowMin <= endMin;
}

}  // namespace client
}  // namespace TESKTV::SCHEDULE
