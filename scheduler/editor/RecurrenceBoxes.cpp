/*
 * Keeps "Once", the day boxes and the date lock in step. The constructor reads a stored schedule,
 * the Click methods apply the user's clicks, and interval and dayFlags give back what Save writes.
 */
#include "scheduler/editor/RecurrenceBoxes.h"

#include <algorithm>

namespace quorvane::scheduler {
namespace {
constexpr std::int32_t kOnce = 0;
constexpr std::int32_t kWeekly = 2;
}  // namespace

RecurrenceBoxes::RecurrenceBoxes(std::int32_t interval, const std::array<std::int32_t, kDays>& dayFlags) {
  if (interval == kWeekly) {
    once_ = false;
    // Any nonzero flag counts as ticked, and dayFlags later writes it back as 1.
    for (std::size_t i = 0; i < days_.size(); ++i) days_[i] = dayFlags[i] != 0;
    dateEnabled_ = false;
  }
}

void RecurrenceBoxes::ClickOnce() {
  // Clicking it while ticked ticks it again; while clear, it clears the days.
  if (!once_) days_.fill(false);
  once_ = true;
  dateEnabled_ = true;
}

void RecurrenceBoxes::ClickDay(int day) {
  if (day < 0 || day >= kDays) return;
  auto& box = days_[static_cast<std::size_t>(day)];
  box = !box;
  const bool any = AnyDay();
  // Unticking the last ticked day, such as Monday on its own, leaves AnyDay false, so "Once" is
  // ticked again and the date unlocked.
  once_ = !any;
  dateEnabled_ = !any;
}

std::int32_t RecurrenceBoxes::interval() const { return once_ ? kOnce : kWeekly; }

std::array<std::int32_t, RecurrenceBoxes::kDays> RecurrenceBoxes::dayFlags() const {
  std::array<std::int32_t, kDays> flags{};
  for (std::size_t i = 0; i < days_.size(); ++i) flags[i] = days_[i] ? 1 : 0;
  return flags;
}

bool RecurrenceBoxes::AnyDay() const { return std::any_of(days_.begin(), days_.end(), [](bool b) { return b; }); }

}  // namespace quorvane::scheduler
