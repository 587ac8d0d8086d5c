/*
 * Converts between points in time (seconds since the epoch) and local calendar days. It goes
 * through the platform's local-time conversion and std::chrono's civil calendar. DayOfFields turns
 * broken-down local fields into a day count, which both LocalDayOf and UtcOffsetAt build on.
 * StartOnLocalDay goes the other way and leaves skipped times to FromLocal.
 */
#include "service/monitor/LocalDays.h"

#include <chrono>

#include "platform/clock/LocalTime.h"

namespace TESKTV::SCHEDULE {

namespace platform = quorvane::platform;

namespace {

LocalDay DayOfFields(const platform::LocalDateTime& local) {
  using namespace std::chrono;
  const year_month_day date{year{local.year}, month{static_cast<unsigned>(local.month)},
                            day{static_cast<unsigned>(local.day)}};
  return sys_days{date}.time_since_epoch().count();
}

}  // namespace

LocalDay LocalDayOf(std::int64_t pointInTime) { return DayOfFields(platform::ToLocal(pointInTime)); }

int WeekDayOf(LocalDay day) {
  // 1970-01-01 was a Thursday (index 3).
  const std::int64_t index = (day + 3) % 7;
  // C++ % keeps the dividend's sign: day -4 gives -1, corrected to 6, Sunday 1969-12-28.
  return static_cast<int>(index < 0 ? index + 7 : index);
}

std::int64_t UtcOffsetAt(std::int64_t pointInTime) {
  const platform::LocalDateTime local = platform::ToLocal(pointInTime);
  const std::int64_t wall = DayOfFields(local) * kSecondsPerDay + local.hour * 3600 + local.minute * 60 + local.second;
  return wall - pointInTime;
}

std::optional<std::int64_t> StartOnLocalDay(LocalDay day, int hour, int minute) {
  using namespace std::chrono;
  const year_month_day date{sys_days{days{day}}};
  if (!date.ok()) return std::nullopt;
  platform::LocalDateTime local;
  local.year = static_cast<int>(date.year());
  local.month = static_cast<int>(static_cast<unsigned>(date.month()));
  local.day = static_cast<int>(static_cast<unsigned>(date.day()));
  local.hour = hour;
  local.minute = minute;
  local.second = 0;
  return platform::FromLocal(local, platform::LocalTimeGap::kShiftForward);
}

}  // namespace TESKTV::SCHEDULE
