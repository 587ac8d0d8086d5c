/*
 * Reads an edit box's text as an int by skipping blanks and tabs, reading an optional sign, then
 * reading digits. It accumulates in 64 bits, so no step overflows before the final clamp.
 */
#include "scheduler/quality/EditInteger.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quorvane::scheduler {

int EditInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // This is one past INT_MAX, so "-2147483648" caps at 2147483648 and negates exactly to INT_MIN,
  // while longer digit runs stop here and clamp to INT_MAX.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min(value * 10 + (text[i] - '0'), kLimit);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace quorvane::scheduler
