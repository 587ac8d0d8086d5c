#pragma once
// The message a person sees for a schedule error number (nErr) of the
// service: the text of its key in section "WARN" of the language file, or
// the English text when the file has no entry. Number 6 shows the key
// WARN_ERROR_ID_8 and number 7 the key WARN_ERROR_ID_6, the words the
// service reports for them. Numbers other than 1..7 give the empty text,
// which shows no message.

#include <cstdint>
#include <string>

#include "common/lang/LanguageTable.h"

namespace TESKTV::SCHEDULE {
inline namespace client {

std::string ErrorNumberText(std::int32_t nErr, const quorvane::LanguageTable& texts);

}  // namespace client
}  // namespace TESKTV::SCHEDULE
