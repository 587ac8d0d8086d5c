/*
 * Keeps the editor's start time and length in minutes and derives the end from them, so each
 * picker change sets only start_ or minutes_. Changes go through local calendar fields, replacing
 * the date or the hours and minutes.
 */
#include "scheduler/editor/EditorTimes.h"

#include <algorithm>

#include "scheduler/schedule/ScheduleTime.h"

namespace quorvane::scheduler {
namespace {

using TESKTV::SCHEDULE::DateTimeOf;
using TESKTV::SCHEDULE::LocalTimeOf;

// `point`'s local date with another time of day, its seconds kept.
std::int64_t WithTimeOfDay(std::int64_t point, ClockTime time) {
  wire::Date_Time fields = DateTimeOf(point);
  fields.hh = time.hour;
  fields.min = time.minute;
  return LocalTimeOf(fields);
}

}  // namespace

EditorTimes::EditorTimes(std::int64_t start, int minutes)
    : start_(start), minutes_(minutes <= 0 ? 0 : std::min(minutes, kLongest)) {}

void EditorTimes::SetDate(int year, int month, int day) {
  wire::Date_Time fields = DateTimeOf(start_);
  fields.yy = year;
  fields.mm = month;
  fields.dd = day;
  start_ = LocalTimeOf(fields);
}

void EditorTimes::SetStart(ClockTime time) { start_ = WithTimeOfDay(start_, time); }

void EditorTimes::SetDuration(ClockTime time) {
  minutes_ = std::clamp(time.hour * 60 + time.minute, kShortest, kLongest);
}

void EditorTimes::SetEnd(ClockTime time) {
  const std::int64_t wanted = WithTimeOfDay(end(), time);
  // Start 22:00 with length 180 puts the end on the next date. Picking 21:00 there gives 23 hours,
  // or 1380 minutes; picking 22:00 is a full day and gives 1439.
  if (wanted < start_ + 60) {
    minutes_ = kShortest;
  } else if (wanted - start_ >= 24 * 60 * 60) {
    minutes_ = kLongest;
  } else {
    minutes_ = static_cast<int>((wanted - start_) / 60);
  }
}

wire::Date_Time EditorTimes::startFields() const { return DateTimeOf(start_); }
wire::Date_Time EditorTimes::endFields() const { return DateTimeOf(end()); }

}  // namespace quorvane::scheduler
