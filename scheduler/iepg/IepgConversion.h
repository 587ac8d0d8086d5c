#pragma once
// A programme-guide record as the schedule record the editor opens: the
// programme's title, channel and local start, with the recording values a
// new import starts from.

#include <cstdint>
#include <optional>
#include <string>

#include "common/settings/SettingsStore.h"
#include "interface/record/ScheduleProgramBox.h"
#include "platform/base/Result.h"
#include "platform/clock/Clock.h"
#include "scheduler/editor/DeviceChannelSettings.h"
#include "scheduler/iepg/IepgRecord.h"

namespace quorvane::scheduler {

// What the import assumes of a set-top box whose settings cannot be read:
// no minor channel, four-digit channels, written plainly (see
// ImportedChannelText). A box whose key opens but has no Digital value
// takes two digits, as in the editor.
inline constexpr DeviceChannelSettings kImportDeviceDefaults{0, 4, 0, false};

// The current device's settings over kImportDeviceDefaults.
DeviceChannelSettings ReadImportChannelSettings(const SettingsStore& settings);

// A channel number for the record: zero-padded to the major length when
// the device was read and takes channels without OK (InputType 0), else
// written plainly.
std::string ImportedChannelText(long long number, const DeviceChannelSettings& device);

// The programme start: the record's UTC calendar time as a point in time.
// Nothing when the fields are no calendar time (a missing month or day, 30
// February, hour 24) or lie outside the years the schedule record keeps
// (local year 1900 ... 9999).
std::optional<std::int64_t> ImportedStart(const IepgRecord& record);

// The schedule record of a programme-guide record:
// - ID: the clock's local time "%y%m%d%H%M%S"; description: the title (cut
//   to the record's 255 units); enable 1; eAction 4 (exit the capture
//   application); devicenum 0; interval once;
// - channel by mode and device: digital with a minor-channel device gives
//   the major channel and the minor one in decimal, digital without one
//   gives major * 10 + minor + 1000 as the major channel; analog, digital
//   cable and satellite give the RF channel; an unknown mode no channel;
// - dtime and startdtime: the start in local time (second 0); enddtime the
//   start plus the duration; timelen the duration. A start that is no
//   calendar time leaves all three times zero;
// - bIsCbr 1, lAudioFormat 1, lAudioBitRate 64, bEnablePreview 1,
//   lAudioVolume 30; video bit rates, source, folder and split stay empty
//   for the editor's defaults;
// - szAPPath: the capture application below HKEY_LOCAL_MACHINE's ArcSoft
//   AppPath, when that value exists and the path fits the record.
// Refused when a channel does not fit the record's field (5 characters
// major, 3 minor): cut, it would name another channel.
platform::Result<wire::SCHEDULE_PROGRAM_BOX> ToScheduleBox(const IepgRecord& record, const platform::Clock& clock,
                                                           const SettingsStore& settings);

}  // namespace quorvane::scheduler
