#pragma once
// The scheduler's own copy of one schedule: what the list window and the
// editor read and change, converted from and to the record the service
// speaks (SCHEDULE_PROGRAM_BOX). It is not the service's class of the same
// name; the inline namespace keeps the two apart when both are linked into
// one program.
//
// Times are points in time (seconds since 1970-01-01 UTC) built from and
// shown as local calendar fields. Everything that needs "now" takes the
// clock to ask, so tests run on a simulated clock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "interface/record/ScheduleProgramBox.h"
#include "platform/base/Result.h"
#include "platform/clock/Clock.h"

namespace TESKTV::SCHEDULE {
inline namespace client {

// Where a new schedule finds the capture application, and what it adds.
inline constexpr std::string_view kCaptureAppKey = "SOFTWARE\\ArcSoft\\TotalMedia Extreme\\2.0";
inline constexpr std::string_view kCaptureAppValue = "AppPath";
inline constexpr std::string_view kCaptureAppSuffix = "/TotalMedia Studio MV/CaptureModule";
// The caller name that goes with the capture application path.
inline constexpr std::string_view kSchedulerCallerName = "Velmora Scheduler";
// The error text of a schedule that was never checked.
inline constexpr std::string_view kNotReady = "Not Ready!!";
// The format name of a new schedule.
inline constexpr std::string_view kNewFormatName = "MPEG2";

// `interval` values.
inline constexpr std::int32_t kOnce = quorvane::wire::ONCE;
inline constexpr std::int32_t kDaily = quorvane::wire::DAILY;
inline constexpr std::int32_t kWeekly = quorvane::wire::WEEKLY;
// `action` of a wake-up schedule: its length may be 0 and is kept at 1.
inline constexpr std::int32_t kWakeUpAction = 2;

inline constexpr int kDayCount = 7;  // day flags: index 0 = Monday .. 6 = Sunday

// The twelve recording quality values, in the record's order.
struct QualityBlock {
  std::int32_t lVideoInputFormat = 0;
  std::int32_t lVideoOutputFormat = 0;
  std::int32_t bIsCbr = 0;
  std::int32_t lVideoAverageBitRate = 0;
  std::int32_t lVideoMaxBitRate = 0;
  std::int32_t lVideoMinBitRate = 0;
  std::int32_t lAudioFormat = 0;
  std::int32_t lAudioPeak = 0;
  std::int32_t lAudioAverageBitRate = 0;
  std::int32_t lAudioBitRate = 0;
  std::int32_t bEnablePreview = 0;
  std::int32_t lAudioVolume = 0;
  bool operator==(const QualityBlock&) const = default;
};

// The texts ToBox writes into fixed arrays of the record.
enum class BoxTextField { kID, kDescription, kDevice, kMajorCh, kMinorCh, kRecPath, kAPPath };

// The field's name as the record spells it ("description").
std::string_view NameOf(BoxTextField field);
// How many UTF-16 units of text the record holds for the field (its array
// less the terminator): 255, or 5 for szMajorCh and 3 for szMinorCh.
std::size_t MaxUnitsOf(BoxTextField field);

class ScheduleProgram {
 public:
  static constexpr const char* kClassName = "ScheduleProgram";

  // A new schedule. An empty `id` is replaced by "SI_" and the local time
  // of `clock` (hour, minute, day, year, month, second), and that ID is
  // written back into `id`. The capture application comes from `settings`
  // (HKEY_LOCAL_MACHINE); without it the path and caller name stay empty.
  ScheduleProgram(std::string& id, const quorvane::platform::Clock& clock, const quorvane::SettingsStore& settings);

  // Every field of the record as it is; the texts up to their terminator.
  // A date-time is read as a local time with a year of 1970 or earlier
  // taken as 1971 (see LocalTimeOf). The format and caller names, which
  // the record does not carry, stay empty.
  static ScheduleProgram FromBox(const quorvane::wire::SCHEDULE_PROGRAM_BOX& box);

  // Fills `box` for the service. Written: the IDs, texts and numbers of
  // the schedule except `error` and `recfile`; devicenum 0; `interval` only
  // when it is 0, 1 or 2; `dtime` and `startdtime` both from the record
  // start, `enddtime` = GetEndTime(); lVideoInputFormat and
  // lVideoOutputFormat are left alone; lAudioPeak and lAudioAverageBitRate
  // 0, bEnablePreview 1 and lAudioVolume 30 whatever the schedule holds.
  // Refused, with `box` untouched, when a text does not fit its array (see
  // OverlongFields): the record would cut it.
  [[nodiscard]] quorvane::platform::Status ToBox(quorvane::wire::SCHEDULE_PROGRAM_BOX& box) const;

  // The texts ToBox would have to cut, in record order: longer than
  // MaxUnitsOf(field) UTF-16 units, or holding a zero character (which
  // would end the text early). Empty when the schedule fits the record.
  std::vector<BoxTextField> OverlongFields() const;

  // Checks the schedule; the first failing rule wins and puts the text of
  // its key (section "WARN" of `texts`, the key itself when the language
  // file has none) into `error`: empty ID (WARN_ERROR_ID_1); length <= 0
  // unless a wake-up schedule (ID_2); more than 1440 minutes (ID_3); once,
  // with its start before now (ID_5); weekly without a day (ID_8). A valid
  // once or daily schedule gets the day flag of its start's weekday only.
  // `error` is left as it is when the schedule is valid.
  bool Validate(const quorvane::platform::Clock& clock, const quorvane::LanguageTable& texts);

  // The next start at or after now: daily, today at the start's hour and
  // minute, or tomorrow when that time of day lies more than
  // `graceMinutes` before now; weekly, the first flagged day from there on
  // (a week later when only today is flagged and it is past); otherwise
  // the start itself.
  std::int64_t NextOccurrence(int graceMinutes, const quorvane::platform::Clock& clock) const;
  // Whether the time of day of now lies between the start's and the
  // start's plus the length (both ends included), and for a weekly
  // schedule today is flagged. Dates are not compared, and a window that
  // passes midnight ends at midnight.
  bool IsRecordingNow(const quorvane::platform::Clock& clock) const;
  // The record start plus the length.
  std::int64_t GetEndTime() const { return recordStart_ + static_cast<std::int64_t>(timelen_) * 60; }

  // Interval, both starts and the length; the length is 1 for actions 2 and 3.
  void SetTiming(std::int32_t interval, std::int64_t start, std::int32_t minutes);
  // The length; 1 for a wake-up schedule (action 2).
  void SetDuration(std::int32_t minutes);
  void SetCaptureApp(std::string path, std::string callerName);

  const char* GetClassName() const { return kClassName; }

  const std::string& GetID() const { return ID_; }
  void SetID(std::string id) { ID_ = std::move(id); }
  const std::string& GetDescription() const { return description_; }
  void SetDescription(std::string description) { description_ = std::move(description); }
  std::int32_t GetEnable() const { return enable_; }
  void SetEnable(std::int32_t enable) { enable_ = enable; }
  std::int32_t GetAction() const { return action_; }
  void SetAction(std::int32_t action) { action_ = action; }
  std::int32_t GetEAction() const { return eAction_; }
  void SetEAction(std::int32_t eAction) { eAction_ = eAction; }
  const std::string& GetError() const { return error_; }
  void SetError(std::string error) { error_ = std::move(error); }
  const std::string& GetDevice() const { return device_; }
  void SetDevice(std::string device) { device_ = std::move(device); }
  std::int32_t GetDeviceNum() const { return devicenum_; }
  void SetDeviceNum(std::int32_t devicenum) { devicenum_ = devicenum; }
  std::int32_t GetInSource() const { return insource_; }
  void SetInSource(std::int32_t insource) { insource_ = insource; }
  const std::string& GetMajorCh() const { return szMajorCh_; }
  void SetMajorCh(std::string majorCh) { szMajorCh_ = std::move(majorCh); }
  const std::string& GetMinorCh() const { return szMinorCh_; }
  void SetMinorCh(std::string minorCh) { szMinorCh_ = std::move(minorCh); }
  std::int32_t GetInterval() const { return interval_; }
  void SetInterval(std::int32_t interval) { interval_ = interval; }
  // Index 0 = Monday .. 6 = Sunday; another index reads 0 and is not set.
  std::int32_t GetDayOfWeek(int index) const;
  void SetDayOfWeek(int index, std::int32_t flag);
  std::int64_t GetStart() const { return start_; }
  void SetStart(std::int64_t start) { start_ = start; }
  std::int64_t GetRecordStart() const { return recordStart_; }
  void SetRecordStart(std::int64_t recordStart) { recordStart_ = recordStart; }
  std::int32_t GetTimeLen() const { return timelen_; }
  void SetTimeLen(std::int32_t timelen) { timelen_ = timelen; }
  const std::string& GetRecPath() const { return recpath_; }
  void SetRecPath(std::string recpath) { recpath_ = std::move(recpath); }
  const std::string& GetRecFile() const { return recfile_; }
  void SetRecFile(std::string recfile) { recfile_ = std::move(recfile); }
  std::int32_t GetSplitFile() const { return splitfile_; }
  void SetSplitFile(std::int32_t splitfile) { splitfile_ = splitfile; }
  std::int32_t GetSplitSize() const { return splitsize_; }
  void SetSplitSize(std::int32_t splitsize) { splitsize_ = splitsize; }
  const std::string& GetFormatName() const { return formatName_; }
  void SetFormatName(std::string formatName) { formatName_ = std::move(formatName); }
  const std::string& GetAPPath() const { return szAPPath_; }
  void SetAPPath(std::string path) { szAPPath_ = std::move(path); }
  const std::string& GetCallerName() const { return callerName_; }
  void SetCallerName(std::string callerName) { callerName_ = std::move(callerName); }
  std::int32_t GetRecordStatus() const { return nRecordStatus_; }
  void SetRecordStatus(std::int32_t status) { nRecordStatus_ = status; }
  const QualityBlock& GetQuality() const { return quality_; }
  void SetQuality(const QualityBlock& quality) { quality_ = quality; }

  bool operator==(const ScheduleProgram&) const = default;

 private:
  ScheduleProgram() = default;  // every field empty or zero

  std::string ID_;
  std::string description_;
  std::int32_t enable_ = 0;
  std::int32_t action_ = 0;
  std::int32_t eAction_ = 0;
  std::string error_;
  std::string device_;
  std::int32_t devicenum_ = 0;
  std::int32_t insource_ = 0;
  std::string szMajorCh_;
  std::string szMinorCh_;
  std::int32_t interval_ = kOnce;
  std::array<std::int32_t, kDayCount> dayOfWeeks_{};
  std::int64_t start_ = 0;
  std::int64_t recordStart_ = 0;
  std::int32_t timelen_ = 0;
  std::string recpath_;
  std::string recfile_;
  std::int32_t splitfile_ = 0;
  std::int32_t splitsize_ = 0;
  std::string formatName_;
  std::string szAPPath_;
  std::string callerName_;
  std::int32_t nRecordStatus_ = 0;
  QualityBlock quality_;
};

}  // namespace client
}  // namespace TESKTV::SCHEDULE
