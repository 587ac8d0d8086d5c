/*
 * Turns the page's interval choices into numbers and texts: the fixed choices give 500, 1000 or
 * 1500 ms, the arrows move a value by 50 within 100 to 2000, and typed text becomes a bounded
 * whole number or nothing. The functions keep no state and depend on one another only through the
 * shared bounds and FillPlaces.
 */
#include "wizard/pages-interval/IntervalChoice.h"

#include <algorithm>
#include <cctype>

#include "common/lang/LanguageTable.h"
#include "wizard/pages-intro/PageText.h"

namespace quorvane::wizard {

std::optional<std::int32_t> FixedInterval(IntervalChoice choice) {
  switch (choice) {
    case IntervalChoice::kShort:
      return 500;
    case IntervalChoice::kNormal:
      return 1000;
    case IntervalChoice::kLong:
      return 1500;
    case IntervalChoice::kCustom:
      break;
  }
  return std::nullopt;
}

std::array<std::string, kIntervalChoiceCount> IntervalChoiceTexts(const LanguageTable& texts) {
  return {
      FillPlaces("%s(%s)", {texts.Text("LAB", "LAB_SHORT"), texts.Text("LAB", "LAB_SUGGESTED")}),
      texts.Text("LAB", "LAB_NORMAL"),
      texts.Text("LAB", "LAB_LONG"),
      texts.Text("LAB", "LAB_CUSTOM"),
  };
}

// Clamping after the step keeps a value at a bound where it is: 2000 stepped up gives 2050,
// clamped back to 2000.
std::int32_t StepInterval(std::int32_t interval, int step) {
  const std::int32_t moved = step < 0 ? interval - kIntervalArrowStep : interval + kIntervalArrowStep;
  return std::clamp(moved, kIntervalMinimum, kIntervalMaximum);
}

// Example: " +750 " trims to "+750", loses the plus and gives 750; "-150" reads 150, becomes -150
// and fails the minimum, so no negative value can pass.
std::optional<std::int32_t> ParseInterval(std::string_view text) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Blanks only, or a lone sign, end up empty here, so they give nothing rather than zero.
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > kIntervalMaximum) return std::nullopt;  // also keeps long inputs from overflowing
  }
  if (negative) value = -value;
  if (value < kIntervalMinimum || value > kIntervalMaximum) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string IntervalRangeMessage() {
  return FillPlaces("Enter an integer between %d and %d.",
                    {std::to_string(kIntervalMinimum), std::to_string(kIntervalMaximum)});
}

}  // namespace quorvane::wizard
