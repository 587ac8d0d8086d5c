// The rules of the schedule object that depend on the time: Validate,
// NextOccurrence and IsRecordingNow, on the simulated clock in
// Europe/Berlin, across both daylight-saving changes of 2025 (30 March,
// 26 October).

#include <array>
#include <string>

#include "ScheduleFixture.h"
#include "scheduler/schedule/ScheduleProgram.h"

namespace TESKTV::SCHEDULE::testing {
namespace {

using ValidateTest = ScheduleFixture;
using OccurrenceTest = ScheduleFixture;

// Day flags from a bit set: bit i = index i (0 = Monday .. 6 = Sunday).
constexpr unsigned kMon = 1u << 0, kWed = 1u << 2, kFri = 1u << 4, kSun = 1u << 6, kAll = 0x7Fu;

// Sets every one of the kDayCount days from bit `day` of `flags`, so a zero bit clears that day
// and bits at or above kDayCount are ignored.
void SetFlags(ScheduleProgram& program, unsigned flags) {
  for (int day = 0; day < kDayCount; ++day) program.SetDayOfWeek(day, (flags >> day) & 1u);
}

// Packs the days back into bits the same way SetFlags reads them, counting any nonzero day value
// as set; Monday and Sunday set give 0x41.
unsigned FlagsOf(const ScheduleProgram& program) {
  unsigned flags = 0;
  for (int day = 0; day < kDayCount; ++day) flags |= program.GetDayOfWeek(day) != 0 ? 1u << day : 0u;
  return flags;
}

// The cases fix the order in which Validate checks its rules: ID, length, at most one day, start
// not in the past, and a day for weekly. Each failure reports the text stored under its
// WARN_ERROR_ID_n key.
TEST_F(ValidateTest, FirstFailingRuleWinsWithItsText) {
  WriteLanguageFile(
      "[WARN]\nWARN_ERROR_ID_1=no id\nWARN_ERROR_ID_2=no length\nWARN_ERROR_ID_3=over a day\n"
      "WARN_ERROR_ID_5=in the past\nWARN_ERROR_ID_8=no day\n");
  // Every start below is this instant plus the case's offset in seconds, so "past" and "future"
  // are measured from one fixed point.
  const std::int64_t now = Local(2025, 3, 5, 12, 0, 0);  // a Wednesday
  SetNow(now);
  struct Case {
    const char* what;
    std::string id;
    std::int32_t action;
    std::int32_t timelen;
    std::int32_t interval;
    std::int64_t startFromNow;  // seconds
    unsigned flags;
    std::string error;  // empty: valid
  };
  // The first case with an error has an empty ID, no length and a past start, yet reports "no id",
  // so the ID check comes first. The wake-up action drops the length requirement but not the
  // one-day limit: 1440 minutes passes and 1441 fails. A once start equal to now is accepted,
  // while one second earlier is in the past. Daily, weekly and the unknown interval 5 accept past
  // starts.
  const Case cases[] = {
      {"valid once", "ID", 0, 30, kOnce, 60, 0, ""},
      {"no ID before everything", "", 0, 0, kOnce, -60, 0, "no id"},
      {"no length before a past start", "ID", 0, 0, kOnce, -60, 0, "no length"},
      {"negative length", "ID", 1, -1, kDaily, 60, 0, "no length"},
      {"wake-up without length", "ID", kWakeUpAction, 0, kOnce, 60, 0, ""},
      {"wake-up with negative length", "ID", kWakeUpAction, -10, kDaily, 60, 0, ""},
      {"action 3 needs a length", "ID", 3, 0, kOnce, 60, 0, "no length"},
      {"exactly one day", "ID", 0, 1440, kOnce, 60, 0, ""},
      {"over a day before a past start", "ID", 0, 1441, kOnce, -60, 0, "over a day"},
      {"over a day, wake-up too", "ID", kWakeUpAction, 1441, kOnce, 60, 0, "over a day"},
      {"over a day before no weekday", "ID", 0, 1441, kWeekly, 60, 0, "over a day"},
      {"once starting this second", "ID", 0, 30, kOnce, 0, 0, ""},
      {"once started a second ago", "ID", 0, 30, kOnce, -1, kAll, "in the past"},
      {"weekly without a day", "ID", 0, 30, kWeekly, 3600, 0, "no day"},
      {"weekly past start with a day", "ID", 0, 30, kWeekly, -86400, kSun, ""},
      {"daily past start", "ID", 0, 30, kDaily, -3 * 86400, 0, ""},
      {"unknown interval", "ID", 0, 30, 5, -60, kFri, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScheduleProgram program = NewProgram("x");
    program.SetID(c.id);
    program.SetAction(c.action);
    program.SetTimeLen(c.timelen);
    program.SetInterval(c.interval);
    program.SetStart(now + c.startFromNow);
    SetFlags(program, c.flags);
    // Validate returns true exactly when no error is expected, and after success GetError holds
    // "Not Ready!!" rather than an empty string.
    EXPECT_EQ(program.Validate(clock_, texts_), c.error.empty());
    EXPECT_EQ(program.GetError(), c.error.empty() ? "Not Ready!!" : c.error);
    // Only a valid once or daily schedule has its flags rewritten.
    const bool rewritten = c.error.empty() && (c.interval == kOnce || c.interval == kDaily);
    // Failed checks and valid weekly or unknown intervals must leave the day bits exactly as
    // SetFlags wrote them.
    if (!rewritten) {
      EXPECT_EQ(FlagsOf(program), c.flags);
    }
  }
}

// When there is no language file, the entry is empty, or the key sits in another section, the
// error text falls back to the key itself. The last case expects a lowercase section and key to
// still be found.
TEST_F(ValidateTest, TextIsTheKeyWithoutAnEntry) {
  struct Case {
    const char* file;  // nullptr: no language file
    std::string error;
  };
  const Case cases[] = {
      {nullptr, "WARN_ERROR_ID_5"},
      {"[WARN]\nWARN_ERROR_ID_5=\n", "WARN_ERROR_ID_5"},
      {"[LAB]\nWARN_ERROR_ID_5=wrong section\n", "WARN_ERROR_ID_5"},
      {"[warn]\nwarn_error_id_5=Zeit ungültig\n", "Zeit ungültig"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
    // Clears any file an earlier case left at this path before the case writes its own, so the
    // nullptr case runs without one.
    std::filesystem::remove(langFolder_ + "/rcenu.lng");
    if (c.file != nullptr) WriteLanguageFile(c.file);
    ScheduleProgram program = NewProgram();
    // Only the start is moved into the past, so the expected failure is the one under
    // WARN_ERROR_ID_5.
    program.SetStart(Now() - 60);
    EXPECT_FALSE(program.Validate(clock_, texts_));
    EXPECT_EQ(program.GetError(), c.error);
  }
}

// For once and daily, Validate replaces all seven flags with the single bit of the start's local
// weekday. A start on 10 March (offset 0) keeps bit 0, and 16 March (offset 6) keeps bit 6. Every
// start lies after the clock's 5 March.
TEST_F(ValidateTest, OnceAndDailyKeepOnlyTheStartsWeekday) {
  SetNow(Local(2025, 3, 5, 12, 0, 0));
  // 10 March 2025 is a Monday; flags count from Monday.
  for (int offset = 0; offset < 7; ++offset) {
    for (const std::int32_t interval : {kOnce, kDaily}) {
      SCOPED_TRACE(::testing::Message() << "day " << 10 + offset << " interval " << interval);
      ScheduleProgram program = NewProgram();
      program.SetTiming(interval, Local(2025, 3, 10 + offset, 0, 30, 0), 30);
      SetFlags(program, kAll);
      ASSERT_TRUE(program.Validate(clock_, texts_));
      EXPECT_EQ(FlagsOf(program), 1u << offset);
    }
  }
  // Just after midnight of summer time's first day, a Sunday.
  ScheduleProgram program = NewProgram();
  // 00:10 on 30 March falls before that night's clock change, and the weekday comes from the local
  // date, so Sunday is kept.
  program.SetTiming(kOnce, Local(2025, 3, 30, 0, 10, 0), 30);
  ASSERT_TRUE(program.Validate(clock_, texts_));
  EXPECT_EQ(FlagsOf(program), kSun);
}

TEST_F(OccurrenceTest, NextOccurrenceByIntervalAndDay) {
  struct Case {
    const char* what;
    std::int32_t interval;
    // Every start is dated 6 January with 30 seconds. The expected results carry neither that date
    // nor the seconds, so only the start's hour and minute are used.
    int hour, minute;  // of the start, which lies on an old date with 30 seconds
    unsigned flags;
    int grace;
    std::int64_t now;
    std::int64_t expected;
  };
  // A daily start still counts while now lies inside its minute (20:00:45 gives 20:00). The grace
  // cases fit a grace in minutes: 10 minutes late is inside 15 but beyond 5. On 30 March the
  // skipped 02:30 comes out as 03:30. After the autumn change a daily 00:10 moves to the next day.
  // Weekly cases pick the next flagged day after now, or today if its time has not passed.
  const Case cases[] = {
      {"daily, before its time", kDaily, 20, 0, 0, 0, Local(2025, 3, 5, 19, 0), Local(2025, 3, 5, 20, 0)},
      {"daily, in its minute", kDaily, 20, 0, 0, 0, Local(2025, 3, 5, 20, 0, 45), Local(2025, 3, 5, 20, 0)},
      {"daily, past", kDaily, 20, 0, 0, 0, Local(2025, 3, 5, 21, 0), Local(2025, 3, 6, 20, 0)},
      {"daily, inside the grace", kDaily, 20, 0, 0, 15, Local(2025, 3, 5, 20, 10), Local(2025, 3, 5, 20, 0)},
      {"daily, beyond the grace", kDaily, 20, 0, 0, 5, Local(2025, 3, 5, 20, 10), Local(2025, 3, 6, 20, 0)},
      {"daily, into summer time", kDaily, 23, 0, 0, 0, Local(2025, 3, 29, 23, 30), Local(2025, 3, 30, 23, 0)},
      {"daily, time skipped in spring", kDaily, 2, 30, 0, 0, Local(2025, 3, 29, 3, 0), Local(2025, 3, 30, 3, 30)},
      {"daily, out of summer time", kDaily, 0, 10, 0, 0, Local(2025, 10, 26, 0, 30), Local(2025, 10, 27, 0, 10)},
      {"daily, on the autumn day", kDaily, 20, 0, 0, 0, Local(2025, 10, 26, 10, 0), Local(2025, 10, 26, 20, 0)},
      {"Monday only, Monday after", kWeekly, 20, 0, kMon, 0, Local(2025, 3, 3, 21, 0), Local(2025, 3, 10, 20, 0)},
      {"Monday only, Monday before", kWeekly, 20, 0, kMon, 0, Local(2025, 3, 3, 19, 0), Local(2025, 3, 3, 20, 0)},
      {"Monday only, Sunday", kWeekly, 20, 0, kMon, 0, Local(2025, 3, 9, 10, 0), Local(2025, 3, 10, 20, 0)},
      {"Monday only, Sunday late", kWeekly, 20, 0, kMon, 0, Local(2025, 3, 9, 22, 0), Local(2025, 3, 10, 20, 0)},
      {"Wed and Fri, Thursday", kWeekly, 20, 0, kWed | kFri, 0, Local(2025, 3, 6, 12, 0), Local(2025, 3, 7, 20, 0)},
      {"Wed and Fri, Friday after", kWeekly, 20, 0, kWed | kFri, 0, Local(2025, 3, 7, 21, 0),
       Local(2025, 3, 12, 20, 0)},
      {"Sunday only, Saturday late", kWeekly, 20, 0, kSun, 0, Local(2025, 3, 8, 21, 0), Local(2025, 3, 9, 20, 0)},
      {"every day, past today", kWeekly, 20, 0, kAll, 0, Local(2025, 3, 4, 21, 0), Local(2025, 3, 5, 20, 0)},
      {"Sunday only, into summer time", kWeekly, 2, 30, kSun, 0, Local(2025, 3, 29, 21, 0),
       Local(2025, 3, 30, 3, 30)},
      {"Monday only, out of summer time", kWeekly, 0, 10, kMon, 0, Local(2025, 10, 26, 0, 30),
       Local(2025, 10, 27, 0, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScheduleProgram program = NewProgram();
    // The 30-minute length plays no part in NextOccurrence; only the interval, start time of day
    // and flags do.
    program.SetTiming(c.interval, Local(2025, 1, 6, c.hour, c.minute, 30), 30);
    SetFlags(program, c.flags);
    SetNow(c.now);
    EXPECT_EQ(program.NextOccurrence(c.grace, clock_), c.expected);
  }
}

// For once and for intervals 3 and -1, NextOccurrence returns the stored start unchanged, both a
// day before it and a week after it, whatever the flags.
TEST_F(OccurrenceTest, NextOccurrenceOfOtherIntervalsIsTheStart) {
  const std::int64_t start = Local(2025, 1, 6, 20, 0, 30);
  for (const std::int32_t interval : {kOnce, 3, -1}) {
    ScheduleProgram program = NewProgram();
    program.SetTiming(interval, start, 30);
    SetFlags(program, kAll);
    for (const std::int64_t now : {start - 86400, start + 7 * 86400}) {
      SetNow(now);
      EXPECT_EQ(program.NextOccurrence(0, clock_), start) << interval;
    }
  }
}

// IsRecordingNow works on minutes of the day, not dates. The start's seconds are dropped, the end
// minute (start plus length) is included, and a zero length still covers the start minute. A once
// schedule matches on any date. A daily window that crosses midnight does not count after
// midnight. Weekly requires today's flag, while daily ignores the flags.
TEST_F(OccurrenceTest, RecordingNowComparesTimesOfDayOnly) {
  struct Case {
    const char* what;
    std::int32_t interval;
    std::int64_t start;
    std::int32_t timelen;
    unsigned flags;
    std::int64_t now;
    bool recording;
  };
  // The 30 seconds of this start are why 20:00:00 still counts as inside.
  const std::int64_t start = Local(2025, 3, 5, 20, 0, 30);
  const Case cases[] = {
      {"inside", kOnce, start, 30, 0, Local(2025, 3, 5, 20, 15), true},
      {"start minute, seconds ignored", kOnce, start, 30, 0, Local(2025, 3, 5, 20, 0, 0), true},
      {"minute before", kOnce, start, 30, 0, Local(2025, 3, 5, 19, 59, 59), false},
      {"end minute included", kOnce, start, 30, 0, Local(2025, 3, 5, 20, 30, 59), true},
      {"after the end", kOnce, start, 30, 0, Local(2025, 3, 5, 20, 31), false},
      {"no length, start minute", kOnce, start, 0, 0, Local(2025, 3, 5, 20, 0, 50), true},
      {"once, another date", kOnce, start, 30, 0, Local(2025, 4, 1, 20, 10), true},
      {"before midnight", kDaily, Local(2025, 3, 5, 23, 50), 30, 0, Local(2025, 3, 5, 23, 55), true},
      {"after midnight not counted", kDaily, Local(2025, 3, 5, 23, 50), 30, 0, Local(2025, 3, 6, 0, 10), false},
      {"weekly, flagged today (Monday)", kWeekly, start, 30, kMon, Local(2025, 3, 3, 20, 10), true},
      {"weekly, not flagged today", kWeekly, start, 30, kMon, Local(2025, 3, 4, 20, 10), false},
      {"daily ignores flags", kDaily, start, 30, 0, Local(2025, 3, 4, 20, 10), true},
      {"summer time day", kDaily, start, 30, 0, Local(2025, 3, 30, 20, 10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScheduleProgram program = NewProgram();
    program.SetTiming(c.interval, c.start, c.timelen);
    SetFlags(program, c.flags);
    SetNow(c.now);
    EXPECT_EQ(program.IsRecordingNow(clock_), c.recording);
  }
}

}  // namespace
}  // namespace TESKTV::SCHEDULE::testing
