/*
 * Builds the client's copy of a schedule and converts it from and to the service record. The
 * constructor fills in defaults: a generated ID, the capture application from the settings store,
 * a start five minutes ahead and a 30-minute length. FromBox copies every record field. ToBox
 * first runs OverlongFields, which checks each text against its array size in the record through
 * the anonymous helpers, and writes nothing when a text would be cut. The timing setters keep the
 * length at one minute for wake-up schedules.
 */
#include "scheduler/schedule/ScheduleProgram.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "platform/base/Utf16.h"
#include "scheduler/schedule/ScheduleTime.h"

namespace TESKTV::SCHEDULE {
inline namespace client {

namespace platform = quorvane::platform;
namespace wire = quorvane::wire;

namespace {

// "SI_" and the local time as hour, minute, day, four-digit year, month,
// second: 14 digits.
std::string GeneratedId(std::int64_t now) {
  const wire::Date_Time t = DateTimeOf(now);
  char text[48];
  // The widths 2+2+2+4+2+2 give 14 digits; with "SI_" that is 17 characters plus the terminator,
  // well inside the 48-byte buffer.
  std::snprintf(text, sizeof text, "SI_%02d%02d%02d%04d%02d%02d", t.hh, t.min, t.dd, t.yy, t.mm, t.sec);
  return text;
}

// Whether a text goes into an array of `arrayUnits` UTF-16 units whole,
// with room for its terminator and no zero of its own to end it early.
bool FitsArray(std::string_view text, std::size_t arrayUnits) {
  // Counts UTF-16 units, not bytes, so a character outside the Basic Multilingual Plane takes two.
  // The strict < leaves the last slot for the terminator: with a 4-unit array, 3 units fit and 4
  // do not.
  const std::u16string units = platform::ToUtf16(text);
  return units.size() < arrayUnits && units.find(u'\0') == std::u16string::npos;
}

std::size_t ArrayUnitsOf(BoxTextField field) {
  switch (field) {
    case BoxTextField::kMajorCh:
      return wire::kMajorChText;
    case BoxTextField::kMinorCh:
      return wire::kMinorChText;
    // Every field other than the two channel texts shares the long array.
    default:
      return wire::kLongText;
  }
}

}  // namespace

std::string_view NameOf(BoxTextField field) {
  switch (field) {
    case BoxTextField::kID:
      return "ID";
    case BoxTextField::kDescription:
      return "description";
    case BoxTextField::kDevice:
      return "device";
    case BoxTextField::kMajorCh:
      return "szMajorCh";
    case BoxTextField::kMinorCh:
      return "szMinorCh";
    case BoxTextField::kRecPath:
      return "recpath";
    case BoxTextField::kAPPath:
      return "szAPPath";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

// One unit of each array is kept for the terminator, so 256 becomes 255.
std::size_t MaxUnitsOf(BoxTextField field) { return ArrayUnitsOf(field) - 1; }

ScheduleProgram::ScheduleProgram(std::string& id, const platform::Clock& clock,
                                 const quorvane::SettingsStore& settings)
    : eAction_(5), error_(kNotReady), formatName_(kNewFormatName) {
  const std::int64_t now = NowSeconds(clock);
  // `id` is taken by reference so that the caller gets the generated ID back.
  if (id.empty()) id = GeneratedId(now);
  ID_ = id;

  // The registry buffer holds the path and its terminator; a longer value
  // reads as absent.
  if (const std::optional<std::string> appPath =
          settings.ReadString(quorvane::Hive::LocalMachine, kCaptureAppKey, kCaptureAppValue)) {
    // The suffix is appended to the registry path as it stands, and the caller name is set only
    // together with a path.
    SetCaptureApp(*appPath + std::string(kCaptureAppSuffix), std::string(kSchedulerCallerName));
  }

  quality_.bIsCbr = 1;
  start_ = now + 5 * 60;
  // action_ is still 0 here, so the wake-up rule does not apply and the length is 30.
  SetDuration(30);
  quality_.lAudioFormat = 1;
  quality_.lAudioBitRate = 64;
  quality_.bEnablePreview = 1;
  quality_.lAudioVolume = 30;
}

// The private default constructor leaves the format and caller names empty, since the record
// carries neither.
ScheduleProgram ScheduleProgram::FromBox(const wire::SCHEDULE_PROGRAM_BOX& box) {
  ScheduleProgram program;
  program.ID_ = wire::GetText(box.ID);
  program.description_ = wire::GetText(box.description);
  program.enable_ = box.enable;
  program.action_ = box.action;
  program.eAction_ = box.eAction;
  program.error_ = wire::GetText(box.error);
  program.device_ = wire::GetText(box.device);
  program.devicenum_ = box.devicenum;
  program.insource_ = box.insource;
  program.szMajorCh_ = wire::GetText(box.szMajorCh);
  program.szMinorCh_ = wire::GetText(box.szMinorCh);
  program.interval_ = box.interval;
  for (int i = 0; i < kDayCount; ++i) program.dayOfWeeks_[i] = box.dayOfWeeks[i];
  // Out-of-range calendar fields are clamped rather than rejected, so an all-zero date still
  // yields a time.
  program.start_ = LocalTimeOf(box.dtime);
  program.recordStart_ = LocalTimeOf(box.startdtime);
  program.timelen_ = box.timelen;
  program.recpath_ = wire::GetText(box.recpath);
  program.recfile_ = wire::GetText(box.recfile);
  program.splitfile_ = box.splitfile;
  program.splitsize_ = box.splitsize;
  program.szAPPath_ = wire::GetText(box.szAPPath);
  program.nRecordStatus_ = box.nRecordStatus;
  program.quality_ = QualityBlock{box.lVideoInputFormat,    box.lVideoOutputFormat, box.bIsCbr,
                                  box.lVideoAverageBitRate, box.lVideoMaxBitRate,   box.lVideoMinBitRate,
                                  box.lAudioFormat,         box.lAudioPeak,         box.lAudioAverageBitRate,
                                  box.lAudioBitRate,        box.bEnablePreview,     box.lAudioVolume};
  return program;
}

std::vector<BoxTextField> ScheduleProgram::OverlongFields() const {
  // Kept in record order so that OverlongFields, and with it the ToBox error, names the earliest
  // field first.
  const std::pair<BoxTextField, const std::string*> texts[] = {
      {BoxTextField::kID, &ID_},
      {BoxTextField::kDescription, &description_},
      {BoxTextField::kDevice, &device_},
      {BoxTextField::kMajorCh, &szMajorCh_},
      {BoxTextField::kMinorCh, &szMinorCh_},
      {BoxTextField::kRecPath, &recpath_},
      {BoxTextField::kAPPath, &szAPPath_},
  };
  std::vector<BoxTextField> overlong;
  for (const auto& [field, text] : texts) {
    if (!FitsArray(*text, ArrayUnitsOf(field))) overlong.push_back(field);
  }
  return overlong;
}

platform::Status ScheduleProgram::ToBox(wire::SCHEDULE_PROGRAM_BOX& box) const {
  const std::vector<BoxTextField> overlong = OverlongFields();
  // Runs before any write, so a refusal leaves `box` untouched. Only the first field is named: a
  // 6-unit szMajorCh gives "szMajorCh does not fit the schedule record (at most 5 characters)".
  if (!overlong.empty()) {
    return platform::MakeError(std::string(NameOf(overlong.front())) + " does not fit the schedule record (at most " +
                               std::to_string(MaxUnitsOf(overlong.front())) + " characters)");
  }
  wire::SetText(box.ID, ID_);
  wire::SetText(box.szAPPath, szAPPath_);
  wire::SetText(box.description, description_);
  box.enable = enable_;
  box.action = action_;
  box.eAction = eAction_;
  box.nRecordStatus = nRecordStatus_;
  wire::SetText(box.device, device_);
  box.devicenum = 0;
  box.insource = insource_;
  wire::SetText(box.szMajorCh, szMajorCh_);
  wire::SetText(box.szMinorCh, szMinorCh_);
  // Any other interval leaves box.interval as the caller had it.
  if (interval_ == kOnce || interval_ == kDaily || interval_ == kWeekly) box.interval = interval_;
  for (int i = 0; i < kDayCount; ++i) box.dayOfWeeks[i] = dayOfWeeks_[i];
  // The service takes the start from `dtime`; the record start is what
  // the editor set last.
  box.dtime = DateTimeOf(recordStart_);
  box.startdtime = DateTimeOf(recordStart_);
  // The end is the record start plus timelen_ minutes: with 30 minutes, 1800 seconds later.
  box.enddtime = DateTimeOf(GetEndTime());
  box.timelen = timelen_;
  wire::SetText(box.recpath, recpath_);
  box.splitfile = splitfile_;
  box.splitsize = splitsize_;
  box.bIsCbr = quality_.bIsCbr;
  box.lVideoAverageBitRate = quality_.lVideoAverageBitRate;
  box.lVideoMaxBitRate = quality_.lVideoMaxBitRate;
  box.lVideoMinBitRate = quality_.lVideoMinBitRate;
  box.lAudioFormat = quality_.lAudioFormat;
  box.lAudioPeak = 0;
  box.lAudioAverageBitRate = 0;
  box.lAudioBitRate = quality_.lAudioBitRate;
  box.bEnablePreview = 1;
  box.lAudioVolume = 30;
  return platform::Status::Ok();
}

std::int32_t ScheduleProgram::GetDayOfWeek(int index) const {
  // An index outside 0..6 reads as an unflagged day instead of reading past the array.
  if (index < 0 || index >= kDayCount) return 0;
  return dayOfWeeks_[static_cast<std::size_t>(index)];
}

void ScheduleProgram::SetDayOfWeek(int index, std::int32_t flag) {
  if (index < 0 || index >= kDayCount) return;
  dayOfWeeks_[static_cast<std::size_t>(index)] = flag;
}

void ScheduleProgram::SetTiming(std::int32_t interval, std::int64_t start, std::int32_t minutes) {
  interval_ = interval;
  start_ = start;
  recordStart_ = start;
  // Action 3 is kept at one minute here as well, though the length check
  // exempts only wake-up schedules.
  timelen_ = action_ == kWakeUpAction || action_ == 3 ? 1 : minutes;
}

// Unlike SetTiming, this checks only for the wake-up action, so action 3 keeps the given length.
void ScheduleProgram::SetDuration(std::int32_t minutes) { timelen_ = action_ == kWakeUpAction ? 1 : minutes; }

void ScheduleProgram::SetCaptureApp(std::string path, std::string callerName) {
  szAPPath_ = std::move(path);
  callerName_ = std::move(callerName);
}

}  // namespace client
}  // namespace TESKTV::SCHEDULE
