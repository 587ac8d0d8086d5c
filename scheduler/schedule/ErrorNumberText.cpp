#include "scheduler/schedule/ErrorNumberText.h"

#include "interface/client/ScheduleErrorText.h"

namespace TESKTV::SCHEDULE {
inline namespace client {

std::string ErrorNumberText(std::int32_t nErr, const quorvane::LanguageTable& texts) {
  // One table of numbers, words, keys and English texts serves every client.
  const quorvane::automation::ScheduleErrorText entry = quorvane::automation::ErrorTextOf(nErr);
  if (entry.key.empty()) return {};
  return texts.Lookup("WARN", entry.key, entry.english);
}

}  // namespace client
}  // namespace TESKTV::SCHEDULE
