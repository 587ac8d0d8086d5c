#pragma once
// The integer an edit box holds, read as the system's text-to-integer
// conversion does: leading blanks, an optional sign, then digits up to the
// first other character; 0 when there are none. Saturates at the int range.

#include <string_view>

namespace quorvane::scheduler {

int EditInteger(std::string_view text);

}  // namespace quorvane::scheduler
