#pragma once
// The exchange folder of programme-guide records and the numbered record
// files in it. Every account's handler writes there, so the folder is
// created world-writable with the sticky bit, and a record number is taken
// by creating its file exclusively: two handlers started in the same second
// begin from the same pseudo-random number, and the one that loses the race
// for a name moves on to the next.
//
// Another account must not be able to swap the folder, or a record in it,
// for one of its own: the folder and every folder above it must belong to
// root or to this account, and one that others may write to must carry the
// sticky bit (so nobody removes or renames what is not theirs).

#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings/SettingsStore.h"
#include "interface/exchange/IepgExchange.h"
#include "platform/base/Result.h"

namespace quorvane::iepg {

using exchange::ReadDataPath;

// Checks the folder the Data Path names (an absolute path; its final
// separator does not count) and every folder above it as said above,
// creating the missing ones on the way: the folder itself with mode 1777,
// parents with 0755 (less the umask). An existing folder that passes is
// left as it is; one that does not is an error naming the folder at fault.
platform::Status PrepareExchangeFolder(std::string_view dataPath);

using exchange::RecordFilePath;

// The first number the handler tries is one more than this value: a
// pseudo-random number 0 ... 32767 drawn from a generator seeded with
// `seed` (the current time in seconds).
std::uint32_t SeededRandomStart(std::uint32_t seed);

struct ReservedRecord {
  std::int32_t number = 0;
  std::string path;
};

// Creates the record file of `first`, `first` + 1, ... exclusively (never
// through a symbolic link, readable by its owner only) and returns the
// first one that was free. The file is left empty for the conversion to
// fill.
platform::Result<ReservedRecord> ReserveRecordFile(std::string_view dataPath, std::int64_t first);

}  // namespace quorvane::iepg
