#pragma once
// How the learning page names a key: in its list, and in the message that
// tells which key already has a code.

#include <string>
#include <string_view>

#include "common/lang/LanguageTable.h"

namespace quorvane::wizard {

// The label of the list row of a key position: "#0".."#9", OK, Power, the
// +100 key ("00" when the language file has no text) and the dot.
std::string KeyRowLabel(const LanguageTable& texts, int position);

// The label of a key position in messages: as in the list, except that the
// +100 key falls back to "+100" and the dot is always ".".
std::string KeyMessageLabel(const LanguageTable& texts, int position);

// `text` with its first "%s" replaced by `value` (unchanged without one).
std::string FillPlaceholder(std::string_view text, std::string_view value);

}  // namespace quorvane::wizard
