/*
 * Reads the "Data Path" setting and builds record file names and paths from a number.
 */
#include "interface/exchange/IepgExchange.h"

#include "platform/paths/PathJoin.h"

namespace quorvane::exchange {

std::string ReadDataPath(const SettingsStore& settings) {
  return settings.ReadStringUserFirst(kIepgKey, kDataPathValue, "");
}

// For example, 42 gives "42.iepg"; a negative number keeps its minus sign.
std::string RecordFileName(std::int64_t number) { return std::to_string(number) + kRecordSuffix; }

std::string RecordFilePath(std::string_view dataPath, std::int64_t number) {
  return platform::JoinPath(dataPath, RecordFileName(number));
}

}  // namespace quorvane::exchange
