#pragma once
// The local calendar as the schedules use it: days numbered from
// 1970-01-01, their week days, and the point in time at which the wall
// clock shows a given time on a given day. The due check, the wake-up time
// and the conflict rule all read starts through StartOnLocalDay, so they
// agree on one start also on the days the clock changes.

#include <cstdint>
#include <optional>

namespace TESKTV::SCHEDULE {

// A local calendar date as the number of days since 1970-01-01.
using LocalDay = std::int64_t;

inline constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// The local date of a point in time.
LocalDay LocalDayOf(std::int64_t pointInTime);
// 0 = Monday .. 6 = Sunday.
int WeekDayOf(LocalDay day);
// Seconds east of UTC in force at a point in time.
std::int64_t UtcOffsetAt(std::int64_t pointInTime);
// The wall-clock reading of a point in time as seconds since 1970-01-01
// local: the point plus its offset.
inline std::int64_t WallSecondsOf(std::int64_t pointInTime) { return pointInTime + UtcOffsetAt(pointInTime); }

// The point in time at which the wall clock shows hour:minute:00 on `day`.
// A time the clock skips when it goes forward is moved on by the gap
// (02:30 becomes 03:30 summer time); a time that occurs twice when the
// clock goes back is the earlier one. Nothing when the local calendar
// cannot represent the day.
std::optional<std::int64_t> StartOnLocalDay(LocalDay day, int hour, int minute);

}  // namespace TESKTV::SCHEDULE
