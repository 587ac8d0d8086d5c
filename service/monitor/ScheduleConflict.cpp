#include "service/monitor/ScheduleConflict.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock/LocalTime.h"
#include "service/monitor/ScheduleRules.h"

namespace TESKTV::SCHEDULE {

namespace platform = quorvane::platform;
using conflict_detail::ClockChange;
using conflict_detail::Span;
using conflict_detail::Times;

namespace {

constexpr std::int64_t kSecondsPerWeek = 7 * kSecondsPerDay;
// How far the search for clock changes looks: a year and a week from two
// days before now. Zones change their offset at most once within a day, so
// sampling the offset once a day finds every change.
constexpr std::int64_t kChangeSearchDays = 2 + 366 + 7;
// Around a ONCE recording: a recording that starts up to two days earlier
// can reach it (a day long, over a night the clock goes forward).
constexpr std::int64_t kDaysAround = 3;

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return value % divisor < 0 ? quotient - 1 : quotient;
}

bool Meet(std::int64_t aStart, std::int64_t aEnd, std::int64_t bStart, std::int64_t bEnd) {
  return aStart < bEnd && bStart < aEnd;
}

// Whether the same offset is in force at every day from `from` to `to`.
bool SteadyOffset(std::int64_t from, std::int64_t to) {
  const std::int64_t offset = UtcOffsetAt(from);
  for (std::int64_t t = from + kSecondsPerDay; t < to; t += kSecondsPerDay) {
    if (UtcOffsetAt(t) != offset) return false;
  }
  return UtcOffsetAt(to) == offset;
}

// Recurring windows of the given wall-clock start, length and days.
Times RecurringTimes(std::int64_t start, std::int64_t lengthMinutes, const bool (&days)[7]) {
  Times times;
  times.runnable = true;
  times.length = std::max<std::int64_t>(0, lengthMinutes) * 60;
  const platform::LocalDateTime local = platform::ToLocal(start);
  times.hour = local.hour;
  times.minute = local.minute;
  std::copy(std::begin(days), std::end(days), std::begin(times.days));
  return times;
}

Times TimesOf(const ScheduleProgram& record) {
  if (!IsRunnable(record)) return {};
  bool days[7] = {};
  const DayOfWeeks& weekDays = record.GetDayOfWeeks();
  for (std::size_t k = 0; k < 7; ++k) days[k] = record.GetInterval() == DAILY || weekDays[k] != 0;
  if (record.GetInterval() != ONCE) return RecurringTimes(record.GetDTime(), record.GetTimeLen(), days);

  Times times;
  times.runnable = true;
  times.once = true;
  times.length = std::max<std::int64_t>(0, record.GetTimeLen()) * 60;
  times.start = record.GetDTime();
  return times;
}

// Fills what a ONCE schedule needs for the test against a recurring one.
Times WithWallClock(Times once) {
  if (!once.once) return once;
  once.steady =
      SteadyOffset(once.start - kDaysAround * kSecondsPerDay, once.start + once.length + kDaysAround * kSecondsPerDay);
  once.wallStart = WallSecondsOf(once.start);
  return once;
}

std::int64_t WallOfDay(const Times& recurring) { return recurring.hour * 3600 + recurring.minute * 60; }

// Whether two recurring schedules meet in a week where the wall clock and
// real time agree; each window of `p` is widened by `slack` seconds on
// both sides.
bool WeekMeet(const Times& p, const Times& q, std::int64_t slack) {
  if (p.length == 0 || q.length == 0) return false;
  // Widened past half a week, everything meets.
  if (2 * slack + p.length + q.length >= kSecondsPerWeek) return true;
  for (std::int64_t k = 0; k < 7; ++k) {
    if (!p.days[k]) continue;
    const std::int64_t pStart = k * kSecondsPerDay + WallOfDay(p) - slack;
    const std::int64_t pEnd = k * kSecondsPerDay + WallOfDay(p) + p.length + slack;
    for (std::int64_t j = 0; j < 7; ++j) {
      if (!q.days[j]) continue;
      const std::int64_t qStart = j * kSecondsPerDay + WallOfDay(q);
      // The week wraps: Sunday's window reaches Monday and the reverse.
      for (std::int64_t shift : {-kSecondsPerWeek, std::int64_t{0}, kSecondsPerWeek}) {
        if (Meet(pStart, pEnd, qStart + shift, qStart + shift + q.length)) return true;
      }
    }
  }
  return false;
}

// The intervals of a recurring schedule that start on the days from
// `first` to `last`.
void AppendSpans(const Times& recurring, LocalDay first, LocalDay last, std::vector<Span>& spans) {
  if (recurring.length == 0) return;
  for (LocalDay day = first; day <= last; ++day) {
    if (!recurring.days[WeekDayOf(day)]) continue;
    if (const std::optional<std::int64_t> at = StartOnLocalDay(day, recurring.hour, recurring.minute)) {
      spans.push_back({*at, *at + recurring.length});
    }
  }
}

// StartOnLocalDay on a day near the change, from the two offsets alone: of
// the readings on either offset, those that fall on their own side of the
// change; the earlier when both do, the one on the old offset when neither
// does (the time lies in the gap and moves on by it).
std::int64_t StartNear(const ClockChange& change, LocalDay day, int hour, int minute) {
  const std::int64_t wall = day * kSecondsPerDay + hour * 3600 + minute * 60;
  const std::int64_t onOld = wall - change.offsetBefore;
  const std::int64_t onNew = wall - change.offsetAfter;
  const bool oldHolds = onOld < change.instant;
  const bool newHolds = onNew >= change.instant;
  if (oldHolds && newHolds) return std::min(onOld, onNew);
  return newHolds ? onNew : onOld;
}

// The intervals of a recurring schedule on the days around a change.
void AppendSpansNear(const Times& recurring, const ClockChange& change, std::vector<Span>& spans) {
  if (recurring.length == 0) return;
  for (LocalDay day = change.first; day <= change.last; ++day) {
    if (!recurring.days[WeekDayOf(day)]) continue;
    const std::int64_t at = StartNear(change, day, recurring.hour, recurring.minute);
    spans.push_back({at, at + recurring.length});
  }
}

// The first second in (before, after] at which `offsetAfter` is in force.
std::int64_t ChangeInstant(std::int64_t before, std::int64_t after, std::int64_t offsetAfter) {
  while (after - before > 1) {
    const std::int64_t middle = before + (after - before) / 2;
    if (UtcOffsetAt(middle) == offsetAfter) {
      after = middle;
    } else {
      before = middle;
    }
  }
  return after;
}

bool AnyMeet(const std::vector<Span>& a, const std::vector<Span>& b) {
  for (const Span& x : a) {
    for (const Span& y : b) {
      if (Meet(x.start, x.end, y.start, y.end)) return true;
    }
  }
  return false;
}

bool OnceMeetsRecurring(const Times& once, const Times& recurring) {
  if (once.length == 0 || recurring.length == 0) return false;
  if (once.steady) {
    // One offset around it: the wall clock compares as real time does.
    const std::int64_t wallEnd = once.wallStart + once.length;
    const LocalDay day = FloorDiv(once.wallStart, kSecondsPerDay);
    for (LocalDay d = day - 1; d <= day + 1; ++d) {
      if (!recurring.days[WeekDayOf(d)]) continue;
      const std::int64_t start = d * kSecondsPerDay + WallOfDay(recurring);
      if (Meet(start, start + recurring.length, once.wallStart, wallEnd)) return true;
    }
    return false;
  }
  std::vector<Span> spans;
  AppendSpans(recurring, LocalDayOf(once.start) - (kDaysAround - 1), LocalDayOf(once.start + once.length), spans);
  return AnyMeet(spans, {{once.start, once.start + once.length}});
}

}  // namespace

bool spanOverlap(const TimeWindow& p, const TimeWindow& q) {
  const std::int64_t pEnd = p.start + static_cast<std::int64_t>(p.length) * 60;
  const std::int64_t qEnd = q.start + static_cast<std::int64_t>(q.length) * 60;
  return Meet(p.start, pEnd, q.start, qEnd);
}

bool weekOverlap(const TimeWindow& p, const DayOfWeeks& pDays, const TimeWindow& q, const DayOfWeeks& qDays) {
  bool pOn[7] = {};
  bool qOn[7] = {};
  for (std::size_t k = 0; k < 7; ++k) {
    pOn[k] = pDays[k] != 0;
    qOn[k] = qDays[k] != 0;
  }
  return WeekMeet(RecurringTimes(p.start, p.length, pOn), RecurringTimes(q.start, q.length, qOn), 0);
}

ConflictCheck::ConflictCheck(const ScheduleProgram& candidate, std::int64_t now)
    : now_(now), candidate_(WithWallClock(TimesOf(candidate))) {}

const std::vector<ClockChange>& ConflictCheck::Changes() {
  if (changes_) return *changes_;
  std::vector<ClockChange> changes;
  std::int64_t before = now_ - 2 * kSecondsPerDay;
  std::int64_t offsetBefore = UtcOffsetAt(before);
  for (std::int64_t step = 1; step <= kChangeSearchDays; ++step) {
    const std::int64_t after = before + kSecondsPerDay;
    const std::int64_t offsetAfter = UtcOffsetAt(after);
    if (offsetAfter != offsetBefore) {
      changes.push_back({ChangeInstant(before, after, offsetAfter), offsetBefore, offsetAfter,
                         LocalDayOf(before) - kDaysAround, LocalDayOf(after) + (kDaysAround - 1)});
    }
    before = after;
    offsetBefore = offsetAfter;
  }
  candidateSpans_.assign(changes.size(), {});
  for (std::size_t i = 0; i < changes.size(); ++i) AppendSpansNear(candidate_, changes[i], candidateSpans_[i]);
  changes_ = std::move(changes);
  return *changes_;
}

bool ConflictCheck::RecurringMeet(const Times& existing) {
  if (WeekMeet(candidate_, existing, 0)) return true;
  // Around a clock change a recording lies at most the change away from
  // where the wall clock of an ordinary week puts it, on either side.
  const std::vector<ClockChange>& changes = Changes();
  std::vector<Span> spans;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const std::int64_t shift = std::abs(changes[i].offsetAfter - changes[i].offsetBefore);
    if (!WeekMeet(candidate_, existing, 2 * shift)) continue;
    spans.clear();
    AppendSpansNear(existing, changes[i], spans);
    if (AnyMeet(candidateSpans_[i], spans)) return true;
  }
  return false;
}

bool ConflictCheck::Conflicts(const ScheduleProgram& existing) {
  if (!candidate_.runnable) return false;
  if (existing.GetInterval() == ONCE && existing.GetDTime() < now_) return false;
  const Times times = TimesOf(existing);
  if (!times.runnable) return false;
  if (times.once && candidate_.once) {
    return Meet(times.start, times.start + times.length, candidate_.start, candidate_.start + candidate_.length);
  }
  if (times.once) return OnceMeetsRecurring(WithWallClock(times), candidate_);
  if (candidate_.once) return OnceMeetsRecurring(candidate_, times);
  return RecurringMeet(times);
}

bool CheckConflict(const ScheduleProgram& existing, const ScheduleProgram& candidate, std::int64_t now) {
  return ConflictCheck(candidate, now).Conflicts(existing);
}

}  // namespace TESKTV::SCHEDULE
