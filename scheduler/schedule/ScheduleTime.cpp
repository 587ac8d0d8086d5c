#include "scheduler/schedule/ScheduleTime.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>

#include "platform/clock/LocalTime.h"

namespace TESKTV::SCHEDULE {
inline namespace client {

namespace platform = quorvane::platform;
namespace wire = quorvane::wire;

namespace {

constexpr int kFirstYear = 1971;
constexpr int kLastYear = 9999;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The local time of fields already in range; should the zone data still
// refuse it, the fields read as UTC so that a time always comes out.
std::int64_t FromLocalFields(const platform::LocalDateTime& local) {
  if (const std::optional<std::int64_t> point = platform::FromLocal(local, platform::LocalTimeGap::kShiftForward)) {
    return *point;
  }
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  return static_cast<std::int64_t>(timegm(&tm));
}

}  // namespace

std::int64_t NowSeconds(const platform::Clock& clock) {
  return std::chrono::floor<std::chrono::seconds>(clock.Wall().time_since_epoch()).count();
}

std::int64_t LocalTimeOf(const wire::Date_Time& fields) {
  platform::LocalDateTime local;
  local.year = std::clamp(fields.yy, kFirstYear, kLastYear);
  local.month = std::clamp(fields.mm, 1, 12);
  local.day = std::clamp(fields.dd, 1, DaysInMonth(local.year, local.month));
  local.hour = std::clamp(fields.hh, 0, 23);
  local.minute = std::clamp(fields.min, 0, 59);
  local.second = std::clamp(fields.sec, 0, 59);
  return FromLocalFields(local);
}

wire::Date_Time DateTimeOf(std::int64_t pointInTime) {
  const platform::LocalDateTime local = platform::ToLocal(pointInTime);
  return {local.year, local.month, local.day, local.hour, local.minute, local.second};
}

int MinuteOfDay(std::int64_t pointInTime) {
  const platform::LocalDateTime local = platform::ToLocal(pointInTime);
  return local.hour * 60 + local.minute;
}

int WeekdayOf(std::int64_t pointInTime) { return platform::ToLocal(pointInTime).weekday + 1; }

std::int64_t AtTimeOnDay(std::int64_t pointInTime, int days, int hour, int minute) {
  const platform::LocalDateTime today = platform::ToLocal(pointInTime);
  // Date arithmetic on the UTC calendar, which has no daylight saving:
  // noon of the local date, moved by whole days, then read back as a date.
  std::tm tm{};
  tm.tm_year = today.year - 1900;
  tm.tm_mon = today.month - 1;
  tm.tm_mday = today.day;
  tm.tm_hour = 12;
  const std::time_t noon = timegm(&tm) + static_cast<std::time_t>(days) * 24 * 60 * 60;
  std::tm date{};
  gmtime_r(&noon, &date);

  platform::LocalDateTime local;
  local.year = std::clamp(date.tm_year + 1900, 1, kLastYear);
  local.month = date.tm_mon + 1;
  local.day = date.tm_mday;
  local.hour = std::clamp(hour, 0, 23);
  local.minute = std::clamp(minute, 0, 59);
  local.second = 0;
  return FromLocalFields(local);
}

}  // namespace client
}  // namespace TESKTV::SCHEDULE
