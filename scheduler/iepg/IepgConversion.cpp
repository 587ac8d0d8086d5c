/*
 * Turns one programme-guide record into the schedule record the editor opens. ToScheduleBox fills
 * the fixed recording values, then SetChannels writes the channel text chosen by the record's mode
 * and the device's channel settings (read from the settings on every call), then SetTimes derives
 * the local start, end and length from ImportedStart. A channel that does not fit its field
 * refuses the whole conversion before any time is set. The capture application path is read from
 * the settings last, and it is left out when it is missing or too long.
 */
#include "scheduler/iepg/IepgConversion.h"

#include <chrono>

#include "platform/base/Utf16.h"
#include "scheduler/editor/ScheduleEditorModel.h"
#include "scheduler/schedule/ScheduleProgram.h"
#include "scheduler/schedule/ScheduleTime.h"

namespace quorvane::scheduler {

namespace SCHEDULE = TESKTV::SCHEDULE;
using platform::MakeError;

namespace {

// The recording values an imported schedule starts from.
constexpr std::int32_t kExitCaptureApplication = 4;
constexpr std::int32_t kConstantBitRate = 1;
constexpr std::int32_t kAudioFormat = 1;
constexpr std::int32_t kAudioBitRate = 64;
constexpr std::int32_t kAudioVolume = 30;
// A digital channel on a box that takes no minor channel: major * 10 +
// minor above this.
constexpr long long kCombinedChannelBase = 1000;

// Used twice by ImportedStart: once on the record's UTC year and once on the local year after
// conversion.
constexpr int kLastYear = 9999;

// Stores `text` when it fits the array whole.
template <std::size_t N>
bool SetWholeText(char16_t (&array)[N], const std::string& text) {
  // One UTF-16 unit is kept for the terminator, so an array of 6 takes at most 5 units. A text
  // that is too long is not cut and the array is left as it was. An empty text always fits.
  if (platform::Utf16Length(text) > N - 1) return false;
  wire::SetText(array, text);
  return true;
}

platform::Status SetChannels(wire::SCHEDULE_PROGRAM_BOX& box, const IepgRecord& record,
                             const DeviceChannelSettings& device) {
  std::string major;
  std::string minor;
  switch (record.mode) {
    case kIepgModeDigital:
      // With a minor-channel device the major text follows the device's formatting rule, while the
      // minor channel is always plain decimal.
      if (device.showMinor != 0) {
        major = ImportedChannelText(record.majorChannel, device);
        minor = std::to_string(record.minorChannel);
      } else {
        // Computed in long long. Example: major 7, minor 1 gives 7 * 10 + 1 + 1000 = 1071. The
        // minor text stays empty.
        major = std::to_string(record.majorChannel * 10LL + record.minorChannel + kCombinedChannelBase);
      }
      break;
    case kIepgModeAnalog:
    case kIepgModeDigitalCable:
    case kIepgModeSatellite:
      major = ImportedChannelText(record.rfChannel, device);
      break;
    // An unknown mode leaves both texts empty. Empty texts always fit, so the record is still
    // converted, with no channel.
    default:
      break;
  }
  if (!SetWholeText(box.szMajorCh, major)) {
    return MakeError("the channel " + major + " is longer than the schedule's " +
                     std::to_string(wire::kMajorChText - 1) + " characters");
  }
  // For every case except a digital record on a minor-channel device, minor is empty here and this
  // check always passes.
  if (!SetWholeText(box.szMinorCh, minor)) {
    return MakeError("the minor channel " + minor + " is longer than the schedule's " +
                     std::to_string(wire::kMinorChText - 1) + " characters");
  }
  return platform::Status::Ok();
}

void SetTimes(wire::SCHEDULE_PROGRAM_BOX& box, const IepgRecord& record) {
  // The length is set even when the start is refused. In that case the three date fields keep the
  // values the box was built with.
  box.timelen = record.duration;
  const std::optional<std::int64_t> start = ImportedStart(record);
  if (!start) return;
  wire::Date_Time local = SCHEDULE::DateTimeOf(*start);
  // Seconds are cleared so every stored time is a whole minute in local time.
  local.sec = 0;
  box.dtime = local;
  box.startdtime = local;
  // The end is computed in 64-bit seconds. Example: a duration of 90 adds 5400 s, so a 20:00 start
  // ends at 21:30.
  wire::Date_Time end = SCHEDULE::DateTimeOf(*start + static_cast<std::int64_t>(record.duration) * 60);
  end.sec = 0;
  box.enddtime = end;
}

}  // namespace

DeviceChannelSettings ReadImportChannelSettings(const SettingsStore& settings) {
  return ReadDeviceChannelSettings(settings, kImportDeviceDefaults);
}

std::string ImportedChannelText(long long number, const DeviceChannelSettings& device) {
  // Without the readable flag, the number is plain decimal with no padding. Example: 5 gives "5".
  return device.readable ? FormatMajorChannel(number, device) : std::to_string(number);
}

std::optional<std::int64_t> ImportedStart(const IepgRecord& record) {
  using namespace std::chrono;
  // Checked before chrono sees the values. An hour of 24 would otherwise be added as a whole extra
  // day and land on the next date, and a year above 9999 would be formed.
  if (record.year > kLastYear || record.hour > 23 || record.minutes > 59) return std::nullopt;
  const year_month_day date{year{record.year}, month{record.month}, day{record.day}};
  // This rejects month 0, day 0 and impossible dates such as 30 February.
  if (!date.ok()) return std::nullopt;
  const sys_seconds start = sys_days{date} + hours{record.hour} + minutes{record.minutes};
  const std::int64_t point = start.time_since_epoch().count();
  const wire::Date_Time local = SCHEDULE::DateTimeOf(point);
  // The local conversion can move the year. A late 31 December 9999 UTC start lands in year 10000
  // in zones east of UTC and is refused here.
  if (!wire::IsInCalendarRange(local) || local.yy > kLastYear) return std::nullopt;
  return point;
}

platform::Result<wire::SCHEDULE_PROGRAM_BOX> ToScheduleBox(const IepgRecord& record, const platform::Clock& clock,
                                                           const SettingsStore& settings) {
  wire::SCHEDULE_PROGRAM_BOX box;
  wire::SetText(box.ID, LocalStamp(clock));
  wire::SetText(box.description, record.title);
  box.enable = 1;
  box.eAction = kExitCaptureApplication;
  box.devicenum = 0;
  box.interval = wire::ONCE;

  // A refused channel returns the channel error at once, so SetTimes and the audio values below
  // are never applied.
  if (platform::Status channels = SetChannels(box, record, ReadImportChannelSettings(settings)); !channels) {
    return channels.error();
  }
  SetTimes(box, record);

  box.splitfile = 0;
  box.splitsize = 0;
  box.bIsCbr = kConstantBitRate;
  box.lAudioFormat = kAudioFormat;
  box.lAudioBitRate = kAudioBitRate;
  box.bEnablePreview = 1;
  box.lAudioVolume = kAudioVolume;

  // A path cut to the record's length would start nothing; without one the
  // schedule simply names no capture application.
  if (const std::optional<std::string> appPath =
          settings.ReadString(Hive::LocalMachine, SCHEDULE::kCaptureAppKey, SCHEDULE::kCaptureAppValue)) {
    // The result is ignored: a path plus suffix that does not fit leaves szAPPath unchanged rather
    // than cut.
    SetWholeText(box.szAPPath, *appPath + std::string(SCHEDULE::kCaptureAppSuffix));
  }
  return box;
}

}  // namespace quorvane::scheduler
