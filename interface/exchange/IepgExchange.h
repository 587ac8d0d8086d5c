#pragma once
// Where TeskIEPG leaves a programme-guide record for the scheduler and
// how both name it: the folder "Data Path" names, the record's number,
// ".iepg". Both programs take the folder and the name from here, so that
// the scheduler reads the file the handler wrote.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings/SettingsStore.h"

namespace quorvane::exchange {

inline constexpr char kIepgKey[] = "SOFTWARE\\Quorvane\\Common\\IEPG";
inline constexpr char kDataPathValue[] = "Data Path";
inline constexpr char kRecordSuffix[] = ".iepg";

// "Data Path" from HKEY_CURRENT_USER, else HKEY_LOCAL_MACHINE; empty when
// neither holds one.
std::string ReadDataPath(const SettingsStore& settings);

// "<number>.iepg".
std::string RecordFileName(std::int64_t number);
// The record file in the Data Path folder (a separator is added when the
// value has none).
std::string RecordFilePath(std::string_view dataPath, std::int64_t number);

}  // namespace quorvane::exchange
