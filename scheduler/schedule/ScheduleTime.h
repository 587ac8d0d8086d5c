#pragma once
// Local wall-clock arithmetic of the scheduler's schedule object. Points in
// time are seconds since 1970-01-01 UTC; dates, weekdays and times of day
// are those of the local calendar under the process time zone (TZ).

#include <cstdint>

#include "interface/record/ScheduleProgramBox.h"
#include "platform/clock/Clock.h"

namespace TESKTV::SCHEDULE {
inline namespace client {

// The clock's wall time in whole seconds (rounded down).
std::int64_t NowSeconds(const quorvane::platform::Clock& clock);

// The point in time of a record's calendar fields read as a local time. A
// year of 1970 or earlier (an unset record) counts as 1971, one after 9999
// as 9999; any other member outside its range counts as the nearest value
// inside it (month 0 as 1, 31 February as the last day of February, hour 24
// as 23), so that every record gives a time. A time skipped when daylight
// saving begins is read with the offset before the gap (02:30 gives 03:30
// summer time); a time that occurs twice gives the earlier one.
std::int64_t LocalTimeOf(const quorvane::wire::Date_Time& fields);

// The local calendar fields of a point in time.
quorvane::wire::Date_Time DateTimeOf(std::int64_t pointInTime);

// Minutes since local midnight (hour * 60 + minute).
int MinuteOfDay(std::int64_t pointInTime);

// The local weekday, 1 = Sunday .. 7 = Saturday.
int WeekdayOf(std::int64_t pointInTime);

// The day-flag index of a weekday 1 = Sunday .. 7 = Saturday: 0 = Monday ..
// 6 = Sunday.
constexpr int DayIndexOfWeekday(int weekday) { return (weekday + 5) % 7; }

// hour:minute:00 local time on the date `days` calendar days after the local
// date of `pointInTime` (before it when negative). Dates are counted in the
// calendar, so a daylight-saving change between them neither skips nor
// repeats a date; a time of day inside the spring gap is moved as above.
std::int64_t AtTimeOnDay(std::int64_t pointInTime, int days, int hour, int minute);

}  // namespace client
}  // namespace TESKTV::SCHEDULE
