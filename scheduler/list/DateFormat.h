#pragma once
// The date format of the schedule list (start column, tooltips, clock and
// "next" labels): built from the user's short date pattern, and the
// strftime-like formatting it needs, including the "#" flag that drops
// leading zeros ("%#d").

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock/LocalTime.h"

namespace quorvane::scheduler {

// "M/d/yyyy" -> "%#m/%#d/%Y", "dd/MM/yy" -> "%#d/%#m/%Y"; a pattern
// without two "/" (or longer than 19 characters) -> "%Y/%m/%d".
std::string ListDatePattern(std::string_view shortDatePattern);
// The same for the user's locale.
std::string UserListDatePattern();

// Formats with %Y %m %d %H %M %S (and "%#x" for no leading zero) and
// "%%"; any other character is copied.
std::string FormatDateTime(std::string_view pattern, const platform::LocalDateTime& time);
std::string FormatLocalTime(std::string_view pattern, std::int64_t secondsSinceEpoch);

}  // namespace quorvane::scheduler
