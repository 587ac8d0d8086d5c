#pragma once
// The pause between two keys sent to the set-top box: the choices the page
// offers, the custom value's bounds and its arrows, and how the custom
// value is read from its edit box.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {
class LanguageTable;
}

namespace quorvane::wizard {

inline constexpr std::int32_t kIntervalMinimum = 100;
inline constexpr std::int32_t kIntervalMaximum = 2000;
inline constexpr std::int32_t kIntervalArrowStep = 50;
inline constexpr std::int32_t kIntervalInitial = 500;

// The choice list, in list order; an item's data is its position.
enum class IntervalChoice : int { kShort = 0, kNormal = 1, kLong = 2, kCustom = 3 };
inline constexpr int kIntervalChoiceCount = 4;

// The interval a fixed choice sets; nothing for Custom.
std::optional<std::int32_t> FixedInterval(IntervalChoice choice);

// The item texts in list order: "Short(Suggested)", "Normal", "Long", "Custom".
std::array<std::string, kIntervalChoiceCount> IntervalChoiceTexts(const LanguageTable& texts);

// One click of the arrows: a negative step goes down by 50, any other up
// by 50, never past the bounds.
std::int32_t StepInterval(std::int32_t interval, int step);

// The edit box's text as a whole number within the bounds: blanks around
// it and a sign are allowed; anything else, or a value out of bounds,
// gives nothing.
std::optional<std::int32_t> ParseInterval(std::string_view text);

// The message when the edit box holds no valid interval.
std::string IntervalRangeMessage();

}  // namespace quorvane::wizard
