#pragma once
// The editor's "Once" box and the seven weekday boxes. "Once" cannot be
// cleared by itself; ticking a weekday clears it and locks the date, and
// clearing the last weekday ticks it again.

#include <array>
#include <cstdint>

namespace quorvane::scheduler {

class RecurrenceBoxes {
 public:
  static constexpr int kDays = 7;  // day index 0 = Monday .. 6 = Sunday

  // A weekly schedule (interval 2) shows its day flags with "Once" clear
  // and the date locked; any other shows "Once" alone.
  RecurrenceBoxes(std::int32_t interval, const std::array<std::int32_t, kDays>& dayFlags);

  // The user clicked "Once" / the box of day index `day`.
  void ClickOnce();
  void ClickDay(int day);

  bool once() const { return once_; }
  bool day(int index) const { return index >= 0 && index < kDays && days_[static_cast<std::size_t>(index)]; }
  bool dateEnabled() const { return dateEnabled_; }
  // What Save writes: 0 with "Once", else 2 and the ticked days.
  std::int32_t interval() const;
  std::array<std::int32_t, kDays> dayFlags() const;

 private:
  bool AnyDay() const;

  bool once_ = true;
  std::array<bool, kDays> days_{};
  bool dateEnabled_ = true;
};

// The weekday boxes in screen order (Sunday first) as day indices.
inline constexpr std::array<int, RecurrenceBoxes::kDays> kWeekdayBoxOrder = {6, 0, 1, 2, 3, 4, 5};

}  // namespace quorvane::scheduler
