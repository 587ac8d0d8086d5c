// The scheduler's schedule object: a new schedule's values, the field
// rules, and the conversions from and to the service's record.

#include "scheduler/schedule/ScheduleProgram.h"

#include <climits>
#include <string>
#include <vector>

#include "ScheduleFixture.h"
#include "scheduler/schedule/ScheduleTime.h"

namespace TESKTV::SCHEDULE::testing {
namespace {

namespace wire = quorvane::wire;
using quorvane::Hive;

using NewScheduleTest = ScheduleFixture;
using RecordTest = ScheduleFixture;

// With an empty ID, the constructor builds "SI_" plus hour, minute, day, four-digit year, month
// and second, all in local time. For example, 2025-01-31 09:07:03 gives SI_09073120250103. It
// writes the ID back through the caller's string. A non-empty ID is kept as given.
TEST_F(NewScheduleTest, GeneratedIdIsLocalTimeAndWrittenBack) {
  struct Case {
    std::int64_t now;
    std::string id;        // passed in
    std::string expected;  // the schedule's ID and the caller's string afterwards
  };
  // The same clock reading is also used as the fixture's start time.
  const Case cases[] = {
      {Local(2025, 1, 31, 9, 7, 3), "", "SI_09073120250103"},
      // Local, not UTC: 23:30 UTC on New Year's Eve is already 2026 in Berlin.
      {Local(2026, 1, 1, 0, 30, 0), "", "SI_00300120260100"},
      // Summer time.
      {Local(2025, 7, 1, 2, 0, 5), "", "SI_02000120250705"},
      {Local(2025, 1, 31, 9, 7, 3), "250131090703", "250131090703"},
  };
  for (const Case& c : cases) {
    SetNow(c.now);
    std::string id = c.id;
    const ScheduleProgram program(id, clock_, store_);
    EXPECT_EQ(program.GetID(), c.expected);
    EXPECT_EQ(id, c.expected);
  }
}

// The start is five minutes after the clock: 09:07:03 becomes 09:12:03. The record start stays 0,
// so the end time is 0 + 30 x 60 = 1800.
TEST_F(NewScheduleTest, StartsWithTheDefaultsOfANewSchedule) {
  const ScheduleProgram program = NewProgram();
  EXPECT_EQ(program.GetError(), "Not Ready!!");
  EXPECT_EQ(program.GetFormatName(), "MPEG2");
  EXPECT_EQ(program.GetEAction(), 5);
  EXPECT_EQ(program.GetStart(), Local(2025, 1, 31, 9, 12, 3));
  EXPECT_EQ(program.GetRecordStart(), 0);
  EXPECT_EQ(program.GetTimeLen(), 30);
  EXPECT_EQ(program.GetEndTime(), 30 * 60);
  for (int day = 0; day < kDayCount; ++day) EXPECT_EQ(program.GetDayOfWeek(day), 0) << day;
  // Only these five quality fields differ from a value-initialised QualityBlock. The bit rates are
  // all left 0.
  QualityBlock quality;
  quality.bIsCbr = 1;
  quality.lAudioFormat = 1;
  quality.lAudioBitRate = 64;
  quality.bEnablePreview = 1;
  quality.lAudioVolume = 30;
  EXPECT_EQ(program.GetQuality(), quality);
  for (const std::string* text : {&program.GetDescription(), &program.GetDevice(), &program.GetMajorCh(),
                                  &program.GetMinorCh(), &program.GetRecPath(), &program.GetRecFile(),
                                  &program.GetAPPath(), &program.GetCallerName()}) {
    EXPECT_EQ(*text, "");
  }
  for (const std::int32_t number : {program.GetEnable(), program.GetAction(), program.GetDeviceNum(),
                                    program.GetInSource(), program.GetInterval(), program.GetSplitFile(),
                                    program.GetSplitSize(), program.GetRecordStatus()}) {
    EXPECT_EQ(number, 0);
  }
  EXPECT_STREQ(program.GetClassName(), "ScheduleProgram");
}

// The application path is the machine setting's text plus a fixed subfolder. The caller name is
// set only when that path is, so an absent value or a number value leaves both empty.
TEST_F(NewScheduleTest, CaptureApplicationFromTheMachineSettings) {
  enum class Value { kAbsent, kText, kNumber };
  struct Case {
    const char* what;
    Value kind;
    std::string text;
    std::string path;  // expected; the caller name goes with it
  };
  // With its terminator, the whole buffer; the registry refuses longer ones.
  const std::string longest(259, 'a');
  const Case cases[] = {
      {"absent", Value::kAbsent, "", ""},
      {"installed", Value::kText, "/opt/ArcSoft", "/opt/ArcSoft/TotalMedia Studio MV/CaptureModule"},
      {"longest value", Value::kText, longest, longest + "/TotalMedia Studio MV/CaptureModule"},
      {"not a text", Value::kNumber, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store_.DeleteValue(Hive::LocalMachine, kCaptureAppKey, kCaptureAppValue);
    if (c.kind == Value::kText) {
      ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, kCaptureAppKey, kCaptureAppValue, c.text));
    } else if (c.kind == Value::kNumber) {
      ASSERT_TRUE(store_.WriteDword(Hive::LocalMachine, kCaptureAppKey, kCaptureAppValue, 7));
    }
    const ScheduleProgram program = NewProgram();
    EXPECT_EQ(program.GetAPPath(), c.path);
    EXPECT_EQ(program.GetCallerName(), c.path.empty() ? "" : "Velmora Scheduler");
  }
}

// SetTiming sets the interval, start, record start, length and end (record start + length x 60).
// Action 2 forces the length to 1 minute in both SetTiming and SetDuration. Action 3 forces it
// only in SetTiming, and a later SetDuration(45) keeps 45.
TEST_F(NewScheduleTest, TimingAndDurationKeepShortActionsAtOneMinute) {
  struct Case {
    std::int32_t action;
    std::int32_t timingLength;    // after SetTiming(.., 90)
    std::int32_t durationLength;  // after SetDuration(45)
  };
  const Case cases[] = {{0, 90, 45}, {1, 90, 45}, {2, 1, 1}, {3, 1, 45}, {4, 90, 45}};
  const std::int64_t start = Local(2025, 2, 3, 20, 15, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ScheduleProgram program = NewProgram();
    program.SetAction(c.action);
    program.SetTiming(kWeekly, start, 90);
    EXPECT_EQ(program.GetInterval(), kWeekly);
    EXPECT_EQ(program.GetStart(), start);
    EXPECT_EQ(program.GetRecordStart(), start);
    EXPECT_EQ(program.GetTimeLen(), c.timingLength);
    EXPECT_EQ(program.GetEndTime(), start + c.timingLength * 60);
    program.SetDuration(45);
    EXPECT_EQ(program.GetTimeLen(), c.durationLength);
  }
}

// Indices outside 0..kDayCount-1 are ignored on write and read as 0. They never touch a valid day,
// as the final loop shows.
TEST_F(NewScheduleTest, DayFlagsOnlyForMondayToSunday) {
  ScheduleProgram program = NewProgram();
  for (int day = 0; day < kDayCount; ++day) program.SetDayOfWeek(day, day + 1);
  for (const int outside : {-1, 7, 8, INT_MIN, INT_MAX}) {
    program.SetDayOfWeek(outside, 99);
    EXPECT_EQ(program.GetDayOfWeek(outside), 0) << outside;
  }
  for (int day = 0; day < kDayCount; ++day) EXPECT_EQ(program.GetDayOfWeek(day), day + 1) << day;
}

// A schedule with every field set to a value of its own.
ScheduleProgram FilledProgram(ScheduleProgram program, std::int64_t start) {
  // Every field gets a value of its own so that any mix-up shows. The description and device
  // contain non-ASCII text, one character of which lies beyond the basic plane, so the conversion
  // to the record's 16-bit units is exercised.
  program.SetDescription("Abendnachrichten – Ü");
  program.SetEnable(1);
  program.SetAction(1);
  program.SetEAction(3);
  program.SetError("old error");
  program.SetDevice("Kabelbox \U0001F4FA");
  program.SetDeviceNum(4);
  program.SetInSource(2);
  program.SetMajorCh("12345");
  program.SetMinorCh("678");
  for (int day = 0; day < kDayCount; ++day) program.SetDayOfWeek(day, day % 2);
  program.SetTiming(kWeekly, start, 95);
  program.SetRecPath("/srv/recordings");
  program.SetRecFile("file.ts");
  program.SetSplitFile(1);
  program.SetSplitSize(650);
  program.SetAPPath("/opt/ArcSoft/TotalMedia Studio MV/CaptureModule");
  program.SetCallerName("Velmora Scheduler");
  program.SetRecordStatus(1);
  // The quality values 11 to 22 follow QualityBlock order: input and output format, CBR, average,
  // maximum and minimum video rate, audio format, peak, audio average, audio rate, preview and
  // volume.
  program.SetQuality({11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
  return program;
}

TEST_F(RecordTest, ToBoxWritesWhatTheServiceTakesAndNothingElse) {
  const std::int64_t start = Local(2025, 3, 29, 23, 50, 7);
  const ScheduleProgram program = FilledProgram(NewProgram("ID-1"), start);

  // Sentinels show which fields ToBox leaves alone.
  wire::SCHEDULE_PROGRAM_BOX box;
  wire::SetText(box.error, "service error");
  wire::SetText(box.recfile, "kept.ts");
  box.lVideoInputFormat = -7;
  box.lVideoOutputFormat = -8;
  box.devicenum = 9;
  box.lAudioPeak = 5;
  box.lAudioAverageBitRate = 6;
  box.bEnablePreview = 0;
  box.lAudioVolume = 99;
  // ToBox leaves error, recfile and both video formats as the box had them. It forces devicenum to
  // 0, the audio peak and audio average to 0, preview to 1 and volume to 30, whatever the program
  // holds. Everything else is copied from the program.
  ASSERT_TRUE(program.ToBox(box).ok());

  EXPECT_EQ(wire::GetText(box.ID), "ID-1");
  EXPECT_EQ(wire::GetText(box.description), "Abendnachrichten – Ü");
  EXPECT_EQ(box.enable, 1);
  EXPECT_EQ(box.action, 1);
  EXPECT_EQ(box.eAction, 3);
  EXPECT_EQ(wire::GetText(box.error), "service error");
  EXPECT_EQ(wire::GetText(box.device), "Kabelbox \U0001F4FA");
  EXPECT_EQ(box.devicenum, 0);
  EXPECT_EQ(box.insource, 2);
  EXPECT_EQ(wire::GetText(box.szMajorCh), "12345");
  EXPECT_EQ(wire::GetText(box.szMinorCh), "678");
  EXPECT_EQ(box.interval, kWeekly);
  for (int day = 0; day < kDayCount; ++day) EXPECT_EQ(box.dayOfWeeks[day], day % 2) << day;
  // The end passes midnight: 95 minutes after 23:50:07 is 01:25:07.
  EXPECT_EQ(box.dtime, (wire::Date_Time{2025, 3, 29, 23, 50, 7}));
  // Both start fields come from the record start, which SetTiming set equal to the start.
  EXPECT_EQ(box.startdtime, (wire::Date_Time{2025, 3, 29, 23, 50, 7}));
  EXPECT_EQ(box.enddtime, (wire::Date_Time{2025, 3, 30, 1, 25, 7}));
  EXPECT_EQ(box.timelen, 95);
  EXPECT_EQ(wire::GetText(box.recpath), "/srv/recordings");
  EXPECT_EQ(wire::GetText(box.recfile), "kept.ts");
  EXPECT_EQ(box.splitfile, 1);
  EXPECT_EQ(box.splitsize, 650);
  EXPECT_EQ(wire::GetText(box.szAPPath), "/opt/ArcSoft/TotalMedia Studio MV/CaptureModule");
  EXPECT_EQ(box.lVideoInputFormat, -7);
  EXPECT_EQ(box.lVideoOutputFormat, -8);
  EXPECT_EQ(box.bIsCbr, 13);
  EXPECT_EQ(box.lVideoAverageBitRate, 14);
  EXPECT_EQ(box.lVideoMaxBitRate, 15);
  EXPECT_EQ(box.lVideoMinBitRate, 16);
  EXPECT_EQ(box.lAudioFormat, 17);
  EXPECT_EQ(box.lAudioPeak, 0);
  EXPECT_EQ(box.lAudioAverageBitRate, 0);
  EXPECT_EQ(box.lAudioBitRate, 20);
  EXPECT_EQ(box.bEnablePreview, 1);
  EXPECT_EQ(box.lAudioVolume, 30);
  EXPECT_EQ(box.nRecordStatus, 1);
}

// The box's dtime follows the record start, not the start set just before. Interval 7 is not one
// the code knows, so ToBox leaves the box's earlier kDaily in place.
TEST_F(RecordTest, ToBoxTakesBothStartsFromTheRecordStartAndKeepsAnUnknownInterval) {
  ScheduleProgram program = NewProgram();
  program.SetStart(Local(2025, 5, 1, 8, 0, 0));
  program.SetRecordStart(Local(2025, 6, 2, 21, 30, 0));
  program.SetTimeLen(60);
  program.SetInterval(7);
  wire::SCHEDULE_PROGRAM_BOX box;
  box.interval = kDaily;
  ASSERT_TRUE(program.ToBox(box).ok());
  EXPECT_EQ(box.dtime, (wire::Date_Time{2025, 6, 2, 21, 30, 0}));
  EXPECT_EQ(box.startdtime, box.dtime);
  EXPECT_EQ(box.enddtime, (wire::Date_Time{2025, 6, 2, 22, 30, 0}));
  EXPECT_EQ(box.interval, kDaily);

  // A new schedule before SetTiming: the record start is the epoch.
  ScheduleProgram fresh = NewProgram();
  ASSERT_TRUE(fresh.ToBox(box).ok());
  // The epoch is written as Berlin local time. Berlin is one hour ahead of UTC in winter, hence
  // 01:00.
  EXPECT_EQ(box.dtime, (wire::Date_Time{1970, 1, 1, 1, 0, 0}));
}

TEST_F(RecordTest, RoundTripThroughTheWireKeepsWhatToBoxWrites) {
  const std::int64_t start = Local(2025, 10, 26, 2, 30, 59);  // the first of the two 02:30s
  const ScheduleProgram program = FilledProgram(NewProgram("ID-2"), start);
  wire::SCHEDULE_PROGRAM_BOX box;
  ASSERT_TRUE(program.ToBox(box).ok());
  // The box goes through the wire encoding and back, so the conversions to and from wire text and
  // dates are tested together.
  const auto decoded = wire::Decode(wire::EncodeToVector(box));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  // FromBox reads the ambiguous 02:30 as the earlier, summer-time one, the same reading Local
  // gave, so the start survives the trip.
  const ScheduleProgram back = ScheduleProgram::FromBox(*decoded);

  // The expected program is the original with every field that ToBox skips or forces, and every
  // field the record lacks, set to what comes back.
  ScheduleProgram expected = program;
  expected.SetError("");        // not written
  expected.SetRecFile("");      // not written
  expected.SetDeviceNum(0);     // always 0
  expected.SetFormatName("");   // the record has none
  expected.SetCallerName("");   // the record has none
  QualityBlock quality = program.GetQuality();
  quality.lVideoInputFormat = 0;
  quality.lVideoOutputFormat = 0;
  quality.lAudioPeak = 0;
  quality.lAudioAverageBitRate = 0;
  quality.bEnablePreview = 1;
  quality.lAudioVolume = 30;
  expected.SetQuality(quality);
  EXPECT_EQ(back, expected);
}

TEST_F(RecordTest, FromBoxReadsEveryFieldAsItIs) {
  wire::SCHEDULE_PROGRAM_BOX box;
  wire::SetText(box.ID, "SI_1");
  // Texts end at their first zero unit.
  wire::SetText(box.description, "Tatort");
  // "Tatort" fills units 0 to 5 and its terminator sits at unit 6. The 'x' at unit 7 lies past the
  // first zero and is not read.
  box.description[7] = u'x';
  box.enable = 7;
  box.action = 2;
  box.eAction = 4;
  wire::SetText(box.error, "ERROR_ID_5");
  wire::SetText(box.device, "Box");
  box.devicenum = 3;
  box.insource = 1;
  wire::SetText(box.szMajorCh, "101");
  wire::SetText(box.szMinorCh, "2");
  // FromBox does not check values. An unknown interval, a negative length and a non-zero device
  // number are all kept, although ToBox always writes devicenum 0.
  box.interval = 9;  // read as it is
  for (int day = 0; day < kDayCount; ++day) box.dayOfWeeks[day] = 10 + day;
  box.dtime = {2025, 8, 15, 20, 15, 45};
  box.startdtime = {2025, 8, 16, 6, 0, 1};
  box.enddtime = {1999, 1, 1, 0, 0, 0};  // ignored
  box.timelen = -5;
  wire::SetText(box.recpath, "/rec");
  wire::SetText(box.recfile, "a.ts");
  box.splitfile = 1;
  box.splitsize = 4400;
  wire::SetText(box.szAPPath, "/ap");
  box.lVideoInputFormat = 1;
  box.lVideoOutputFormat = 2;
  box.bIsCbr = 3;
  box.lVideoAverageBitRate = 4;
  box.lVideoMaxBitRate = 5;
  box.lVideoMinBitRate = 6;
  box.lAudioFormat = 7;
  box.lAudioPeak = 8;
  box.lAudioAverageBitRate = 9;
  box.lAudioBitRate = 10;
  box.bEnablePreview = 11;
  box.lAudioVolume = 12;
  box.nRecordStatus = 2;

  const ScheduleProgram program = ScheduleProgram::FromBox(box);
  EXPECT_EQ(program.GetID(), "SI_1");
  EXPECT_EQ(program.GetDescription(), "Tatort");
  EXPECT_EQ(program.GetEnable(), 7);
  EXPECT_EQ(program.GetAction(), 2);
  EXPECT_EQ(program.GetEAction(), 4);
  EXPECT_EQ(program.GetError(), "ERROR_ID_5");
  EXPECT_EQ(program.GetDevice(), "Box");
  EXPECT_EQ(program.GetDeviceNum(), 3);
  EXPECT_EQ(program.GetInSource(), 1);
  EXPECT_EQ(program.GetMajorCh(), "101");
  EXPECT_EQ(program.GetMinorCh(), "2");
  EXPECT_EQ(program.GetInterval(), 9);
  for (int day = 0; day < kDayCount; ++day) EXPECT_EQ(program.GetDayOfWeek(day), 10 + day);
  EXPECT_EQ(program.GetStart(), Local(2025, 8, 15, 20, 15, 45));
  EXPECT_EQ(program.GetRecordStart(), Local(2025, 8, 16, 6, 0, 1));
  EXPECT_EQ(program.GetTimeLen(), -5);
  EXPECT_EQ(program.GetRecPath(), "/rec");
  EXPECT_EQ(program.GetRecFile(), "a.ts");
  EXPECT_EQ(program.GetSplitFile(), 1);
  EXPECT_EQ(program.GetSplitSize(), 4400);
  EXPECT_EQ(program.GetAPPath(), "/ap");
  EXPECT_EQ(program.GetQuality(), (QualityBlock{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(program.GetRecordStatus(), 2);
  EXPECT_EQ(program.GetFormatName(), "");
  EXPECT_EQ(program.GetCallerName(), "");
}

// Years before 1971 are raised to 1971 and the other fields are kept, so unset fields become
// 1971-01-01 00:00:00. A day past the month's end falls back to the last day. Month, hour, minute
// and second are capped at 12, 23, 59 and 59, and the year at 9999.
TEST_F(RecordTest, DateTimesReadAsLocalTimesFrom1971On) {
  struct Case {
    const char* what;
    wire::Date_Time fields;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"unset", {0, 0, 0, 0, 0, 0}, Local(1971, 1, 1, 0, 0, 0)},
      {"the service's zero start", {1970, 1, 1, 1, 0, 0}, Local(1971, 1, 1, 1, 0, 0)},
      {"before 1970", {1969, 12, 31, 23, 59, 59}, Local(1971, 12, 31, 23, 59, 59)},
      {"1971 itself", {1971, 6, 1, 12, 0, 0}, Local(1971, 6, 1, 12, 0, 0)},
      {"summer time", {2025, 7, 1, 12, 0, 0}, 1751364000},  // 10:00 UTC
      {"skipped by the spring change", {2025, 3, 30, 2, 30, 0}, Local(2025, 3, 30, 3, 30, 0)},
      {"twice in autumn: the earlier", {2025, 10, 26, 2, 30, 0}, Local(2025, 10, 26, 1, 30, 0) + 3600},
      {"31 February", {2025, 2, 31, 8, 0, 0}, Local(2025, 2, 28, 8, 0, 0)},
      {"month 13, hour 24, minute 60", {2025, 13, 5, 24, 60, 60}, Local(2025, 12, 5, 23, 59, 59)},
      {"year beyond the calendar", {12000, 1, 1, 0, 0, 0}, Local(9999, 1, 1, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wire::SCHEDULE_PROGRAM_BOX box;
    box.dtime = c.fields;
    box.startdtime = c.fields;
    const ScheduleProgram program = ScheduleProgram::FromBox(box);
    EXPECT_EQ(program.GetStart(), c.expected);
    EXPECT_EQ(program.GetRecordStart(), c.expected);
  }
}

// The limits count 16-bit units, not bytes. Most fields take 255, the major channel 5 and the
// minor channel 3. For example, "123" plus one character beyond the basic plane is 3 + 2 = 5 units
// and fits, while "1234" plus that character is 6 and does not.
TEST_F(RecordTest, TextsThatDoNotFitAreReportedAndRefused) {
  using Setter = void (ScheduleProgram::*)(std::string);
  struct Case {
    BoxTextField field;
    Setter set;
    std::string fits;
    std::string overlong;
  };
  const std::string units255(255, 'x');
  const std::string accented255 = std::string(253, 'a') + "éé";  // 255 units, 257 bytes
  const Case cases[] = {
      {BoxTextField::kID, &ScheduleProgram::SetID, units255, units255 + "x"},
      {BoxTextField::kDescription, &ScheduleProgram::SetDescription, accented255, accented255 + "é"},
      {BoxTextField::kDevice, &ScheduleProgram::SetDevice, units255, std::string("a\0b", 3)},
      // A character beyond the basic plane takes two units.
      {BoxTextField::kMajorCh, &ScheduleProgram::SetMajorCh, "123\U0001F4FA", "1234\U0001F4FA"},
      {BoxTextField::kMinorCh, &ScheduleProgram::SetMinorCh, "123", "1234"},
      {BoxTextField::kRecPath, &ScheduleProgram::SetRecPath, "/" + std::string(254, 'r'), "/" + units255},
      {BoxTextField::kAPPath, &ScheduleProgram::SetAPPath, units255, units255 + units255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.field)));
    ScheduleProgram program = NewProgram();
    (program.*c.set)(c.fits);
    EXPECT_TRUE(program.OverlongFields().empty());
    wire::SCHEDULE_PROGRAM_BOX box;
    ASSERT_TRUE(program.ToBox(box).ok());

    (program.*c.set)(c.overlong);
    EXPECT_EQ(program.OverlongFields(), std::vector<BoxTextField>{c.field});
    wire::SCHEDULE_PROGRAM_BOX untouched;
    wire::SetText(untouched.ID, "before");
    const auto bytesBefore = wire::Encode(untouched);
    // A refused ToBox names the field in its message and leaves the box byte for byte as it was,
    // so the lengths are checked before anything is written.
    const auto status = program.ToBox(untouched);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().message.find(std::string(NameOf(c.field))), std::string::npos) << status.error().message;
    EXPECT_EQ(wire::Encode(untouched), bytesBefore);
  }

  // `error` and `recfile` are not written, so their length does not matter.
  ScheduleProgram program = NewProgram();
  // Error and recfile are never written to the box, so 400 units in them is no fault.
  program.SetError(std::string(400, 'e'));
  program.SetRecFile(std::string(400, 'f'));
  EXPECT_TRUE(program.OverlongFields().empty());
  // Several at once come in record order.
  program.SetRecPath(std::string(300, 'p'));
  program.SetMinorCh("12345");
  EXPECT_EQ(program.OverlongFields(), (std::vector<BoxTextField>{BoxTextField::kMinorCh, BoxTextField::kRecPath}));
  // These limits match the fits/overlong pairs above: 5 and 6 units, 3 and 4 units, 255 and 256
  // units.
  EXPECT_EQ(MaxUnitsOf(BoxTextField::kMajorCh), 5u);
  EXPECT_EQ(MaxUnitsOf(BoxTextField::kMinorCh), 3u);
  EXPECT_EQ(MaxUnitsOf(BoxTextField::kDescription), 255u);
}

}  // namespace
}  // namespace TESKTV::SCHEDULE::testing
