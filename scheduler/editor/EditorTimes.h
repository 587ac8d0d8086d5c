#pragma once
// The editor's four time pickers: date, start time, duration and end time.
// Each change keeps the others in step, so that the length of a saved
// schedule lies between 1 minute and 23 hours 59 minutes. Times are
// points in time (seconds since 1970-01-01 UTC) shown in the local
// calendar; the pickers change hours and minutes and keep the seconds.

#include <cstdint>

#include "interface/record/ScheduleProgramBox.h"

namespace quorvane::scheduler {

struct ClockTime {
  int hour = 0;
  int minute = 0;
  bool operator==(const ClockTime&) const = default;
};

class EditorTimes {
 public:
  static constexpr int kShortest = 1;             // minutes
  static constexpr int kLongest = 23 * 60 + 59;   // minutes

  // The schedule's start and length in minutes. A length outside what the
  // duration picker can show is brought to its nearest end (0 stays 0).
  EditorTimes(std::int64_t start, int minutes);

  // The date picker: start and end move to the date, keeping the times of
  // day and the length.
  void SetDate(int year, int month, int day);
  // The start picker: the end follows at the same length.
  void SetStart(ClockTime time);
  // The duration picker: 0:00 becomes 0:01; the end follows.
  void SetDuration(ClockTime time);
  // The end picker (on the date it shows): an end before start + 1 minute
  // becomes start + 1 minute, one a day or more after the start becomes
  // start + 23:59; the duration follows.
  void SetEnd(ClockTime time);

  std::int64_t start() const { return start_; }
  std::int64_t end() const { return start_ + static_cast<std::int64_t>(minutes_) * 60; }
  // The length Save writes: (end - start) in whole minutes.
  int minutes() const { return minutes_; }

  wire::Date_Time startFields() const;
  wire::Date_Time endFields() const;
  ClockTime duration() const { return {minutes_ / 60, minutes_ % 60}; }

 private:
  std::int64_t start_;
  int minutes_;
};

}  // namespace quorvane::scheduler
