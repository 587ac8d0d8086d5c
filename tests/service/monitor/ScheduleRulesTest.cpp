/*
 * Tests the rules that decide whether a schedule record is valid, runnable and in conflict with
 * another. Validate checks the fields in a fixed order, sets the record's error word, and rewrites
 * the week days of ONCE and DAILY records. spanOverlap compares two absolute time spans.
 * weekOverlap compares time windows repeated on chosen week days, including a window that runs
 * past midnight into the next day. CheckConflict combines these across ONCE, DAILY and WEEKLY
 * records and clock changes. IsRunnable is Validate without the clock.
 */
#include "service/monitor/ScheduleRules.h"

#include <gtest/gtest.h>

#include "service/monitor/ScheduleConflict.h"
#include "service/monitor/ScheduleErrors.h"
#include "tests/service/monitor/MonitorTestSupport.h"

namespace TESKTV::SCHEDULE {
namespace {

using testing::Local;
using testing::MakeSchedule;

// The seven flags run Monday first and Sunday last, as the check that Sunday 2026-06-07 yields
// kSunday confirms.
constexpr DayOfWeeks kMonday{1, 0, 0, 0, 0, 0, 0};
constexpr DayOfWeeks kTuesday{0, 1, 0, 0, 0, 0, 0};
constexpr DayOfWeeks kWednesday{0, 0, 1, 0, 0, 0, 0};
constexpr DayOfWeeks kSaturday{0, 0, 0, 0, 0, 1, 0};
constexpr DayOfWeeks kSunday{0, 0, 0, 0, 0, 0, 1};
constexpr DayOfWeeks kMondayTuesday{1, 1, 0, 0, 0, 0, 0};
constexpr DayOfWeeks kEveryDay{1, 1, 1, 1, 1, 1, 1};

// now_ is a fixed instant, so no case depends on the real clock.
class ScheduleRulesTest : public ::testing::Test, private testing::BerlinTimePinned {
 protected:
  // A Monday in summer time.
  const std::int64_t now_ = Local(2026, 6, 1, 12, 0, 0);
};

TEST_F(ScheduleRulesTest, ValidateAppliesTheRulesInOrder) {
  struct Case {
    const char* what;
    std::string id;
    std::int32_t action;
    std::int32_t interval;
    std::int64_t start;
    std::int32_t length;
    DayOfWeeks days;
    std::string word;  // "" = valid
  };
  const std::int64_t now = now_;
  // The order of the rules shows here. An empty ID is reported even though the start is also in
  // the past. A 1441-minute length is reported before a start one minute ago. A start equal to now
  // passes while one second earlier fails, and ERROR_ID_5 covers both a past ONCE start and an
  // interval other than ONCE, DAILY or WEEKLY.
  const Case cases[] = {
      {"starting this very second", "A", 0, ONCE, now, 30, {}, ""},
      {"one second ago", "A", 0, ONCE, now - 1, 30, {}, "ERROR_ID_5"},
      {"empty ID before anything else", "", 0, ONCE, now - 1, 0, {}, "ERROR_ID_1"},
      {"wake-up of no length", "A", kWakeUpAction, ONCE, now + 60, 0, {}, ""},
      {"recording of no length", "A", 0, ONCE, now + 60, 0, {}, "ERROR_ID_2"},
      {"negative length", "A", 0, DAILY, now + 60, -5, {}, "ERROR_ID_2"},
      {"exactly a day", "A", 0, DAILY, now + 60, 1440, {}, ""},
      {"longer than a day", "A", 0, ONCE, now + 60, 1441, {}, "ERROR_ID_3"},
      {"wake-up longer than a day", "A", kWakeUpAction, ONCE, now + 60, 1441, {}, "ERROR_ID_3"},
      {"length before start", "A", 0, ONCE, now - 60, 1441, {}, "ERROR_ID_3"},
      {"DAILY in the past is fine", "A", 0, DAILY, now - 86400, 30, {}, ""},
      {"WEEKLY without days", "A", 0, WEEKLY, now + 60, 30, {}, "ERROR_ID_8"},
      {"WEEKLY with a day", "A", 0, WEEKLY, now - 86400 * 30, 30, kSunday, ""},
      {"an interval nothing can start", "A", 0, 3, now + 60, 30, {}, "ERROR_ID_5"},
      {"a negative interval", "A", 0, -1, now + 60, 30, kSunday, "ERROR_ID_5"},
  };
  for (const Case& c : cases) {
    // Each record is rebuilt per case, because Validate writes its error word and may rewrite its
    // days.
    ScheduleProgram record = MakeSchedule(c.id, c.interval, c.start, c.length, c.days);
    record.SetAction(c.action);
    const bool valid = Validate(record, now);
    EXPECT_EQ(valid, c.word.empty()) << c.what;
    // A record that passes carries "Not Ready!!" as its error word rather than an empty string.
    EXPECT_EQ(record.GetError(), c.word.empty() ? "Not Ready!!" : c.word) << c.what;
    if (!c.word.empty()) {
      // Every failure word must map to a nonzero error number.
      EXPECT_NE(ErrorNumber(record.GetError()), 0) << c.what;
    }
  }
}

// The ONCE record is given six stale days, Monday to Saturday. Validate must replace them with the
// single day it starts on, not merge the two.
TEST_F(ScheduleRulesTest, ValidateGivesOnceAndDailyExactlyTheirStartDay) {
  // Sunday 2026-06-07 and Wednesday 2026-06-03; stale days are replaced.
  ScheduleProgram once = MakeSchedule("A", ONCE, Local(2026, 6, 7, 23, 59), 30, {1, 1, 1, 1, 1, 1, 0});
  ASSERT_TRUE(Validate(once, now_));
  EXPECT_EQ(once.GetDayOfWeeks(), kSunday);
  ScheduleProgram daily = MakeSchedule("B", DAILY, Local(2026, 6, 3, 0, 0), 30);
  ASSERT_TRUE(Validate(daily, now_));
  EXPECT_EQ(daily.GetDayOfWeeks(), kWednesday);
  // WEEKLY keeps what the user chose.
  ScheduleProgram weekly = MakeSchedule("C", WEEKLY, Local(2026, 6, 3, 0, 0), 30, kTuesday);
  ASSERT_TRUE(Validate(weekly, now_));
  EXPECT_EQ(weekly.GetDayOfWeeks(), kTuesday);
}

// With every day set, only the time of day decides. A window may cross midnight and meet an early
// window of the following day.
TEST_F(ScheduleRulesTest, DailyWindowsOverlapByTimeOfDayInAnOrdinaryWeek) {
  struct Case {
    const char* what;
    int pHour, pMinute, pLength;
    int qHour, qMinute, qLength;
    bool overlap;
  };
  const Case cases[] = {
      {"touching", 20, 0, 60, 21, 0, 60, false},
      {"touching, other order", 21, 0, 60, 20, 0, 60, false},
      {"one minute into it", 20, 0, 60, 20, 59, 31, true},
      {"one minute into it, other order", 20, 59, 31, 20, 0, 60, true},
      {"same start", 8, 0, 1, 8, 0, 1, true},
      {"inside", 8, 0, 120, 8, 30, 10, true},
      {"apart", 8, 0, 30, 12, 0, 30, false},
      {"late one wraps onto the early one", 23, 30, 60, 0, 15, 10, true},
      {"early one under the late one's spill", 0, 15, 10, 23, 30, 60, true},
      {"spill ends where the early one starts", 23, 30, 60, 0, 30, 10, false},
      {"early one before the spill's end", 0, 30, 10, 23, 30, 61, true},
      {"spill ends before the early one", 0, 45, 10, 23, 0, 90, false},
  };
  // day is midnight at the start of Tuesday 2026-06-02.
  const std::int64_t day = Local(2026, 6, 2, 0, 0);
  for (const Case& c : cases) {
    // Starts are in seconds and lengths in minutes. For example, 23:30 is day + 84600, and a
    // length of 60 ends it at 00:30.
    const TimeWindow p{day + (c.pHour * 60 + c.pMinute) * 60, c.pLength};
    const TimeWindow q{day + (c.qHour * 60 + c.qMinute) * 60, c.qLength};
    // The half-open rule decides the close cases. For example, 23:30 plus 60 ends at 00:30, which
    // only touches a window starting at 00:30, while plus 61 ends at 00:31 and meets it. In the
    // same way, 23:00 plus 90 ends at 00:30, before a window at 00:45.
    EXPECT_EQ(weekOverlap(p, kEveryDay, q, kEveryDay), c.overlap) << c.what;
  }
}

TEST_F(ScheduleRulesTest, SpansAreHalfOpen) {
  const std::int64_t t = Local(2026, 6, 2, 20, 0);
  // A 60-minute span from t ends at exactly t + 3600, so a span starting there does not meet it.
  EXPECT_FALSE(spanOverlap({t, 60}, {t + 3600, 60}));
  EXPECT_FALSE(spanOverlap({t + 3600, 60}, {t, 60}));
  // Starting one second before the end is enough to overlap.
  EXPECT_TRUE(spanOverlap({t, 60}, {t + 3599, 60}));
  // spanOverlap compares absolute instants, so the same time of day a day later is not a repeat.
  EXPECT_FALSE(spanOverlap({t, 60}, {t + 86400, 60}));
}

// The two dates lie six days apart. weekOverlap compares only week days and times of day, not
// calendar dates.
TEST_F(ScheduleRulesTest, WeekWindowsMeetOnSharedDaysAndThroughTheSpillIntoTheNextDay) {
  const TimeWindow sundayLate{Local(2026, 6, 7, 23, 30), 60};
  const TimeWindow mondayEarly{Local(2026, 6, 1, 0, 10), 10};
  // Sunday 23:30 for 60 minutes runs to 00:30 Monday and covers Monday 00:10–00:20.
  EXPECT_TRUE(weekOverlap(sundayLate, kSunday, mondayEarly, kMonday));
  EXPECT_TRUE(weekOverlap(mondayEarly, kMonday, sundayLate, kSunday));
  // The spill reaches Monday only, not Tuesday.
  EXPECT_FALSE(weekOverlap(sundayLate, kSunday, mondayEarly, kTuesday));
  // Same days, same time: overlap; different days: none.
  const TimeWindow evening{Local(2026, 6, 1, 20, 0), 60};
  // Monday plus Wednesday shares Monday with the other record, which is enough.
  EXPECT_TRUE(weekOverlap(evening, kMonday, evening, {1, 0, 1, 0, 0, 0, 0}));
  EXPECT_FALSE(weekOverlap(evening, kMonday, evening, kWednesday));
  // A record without days never meets anything.
  EXPECT_FALSE(weekOverlap(evening, {}, evening, kMonday));
}

// Each record is passed through Validate first, so ONCE and DAILY records carry their start day
// before conflicts are checked.
TEST_F(ScheduleRulesTest, ConflictsFollowTheIntervalsOfBothSchedules) {
  auto prepared = [this](ScheduleProgram record) {
    EXPECT_TRUE(Validate(record, now_)) << record.GetID() << " " << record.GetError();
    return record;
  };
  const ScheduleProgram dailyEvening = prepared(MakeSchedule("D", DAILY, Local(2026, 6, 1, 20, 0), 60));
  const ScheduleProgram onceNextWeek = prepared(MakeSchedule("O1", ONCE, Local(2026, 6, 10, 20, 30), 30));
  const ScheduleProgram onceTomorrow = prepared(MakeSchedule("O2", ONCE, Local(2026, 6, 2, 20, 30), 30));
  const ScheduleProgram onceTomorrowToo = prepared(MakeSchedule("O3", ONCE, Local(2026, 6, 2, 20, 45), 30));
  // WEEKLY may start in the past: 2026-05-26 is before now_ and still validates.
  const ScheduleProgram weeklyTuesday =
      prepared(MakeSchedule("W1", WEEKLY, Local(2026, 5, 26, 20, 40), 10, kTuesday));
  const ScheduleProgram weeklyWednesday =
      prepared(MakeSchedule("W2", WEEKLY, Local(2026, 5, 26, 20, 40), 10, kWednesday));

  // DAILY meets every schedule at that time of day, whatever the date.
  EXPECT_TRUE(CheckConflict(dailyEvening, onceNextWeek, now_));
  // The result does not depend on which record is passed first.
  EXPECT_TRUE(CheckConflict(onceNextWeek, dailyEvening, now_));
  // Two ONCE schedules at the same time of day but on different dates do not.
  EXPECT_FALSE(CheckConflict(onceNextWeek, onceTomorrow, now_));
  // 20:30–21:00 and 20:45–21:15 on the same date overlap by 15 minutes.
  EXPECT_TRUE(CheckConflict(onceTomorrow, onceTomorrowToo, now_));
  // ONCE against WEEKLY: by week day.
  EXPECT_TRUE(CheckConflict(onceTomorrow, weeklyTuesday, now_));
  EXPECT_FALSE(CheckConflict(onceTomorrow, weeklyWednesday, now_));
  // The weekly Wednesday 20:40–20:50 slot falls inside ONCE on Wednesday 2026-06-10 at
  // 20:30–21:00.
  EXPECT_TRUE(CheckConflict(weeklyWednesday, onceNextWeek, now_));
  // Times of day apart: nothing, whatever the days.
  const ScheduleProgram dailyMorning = prepared(MakeSchedule("M", DAILY, Local(2026, 6, 1, 8, 0), 60));
  // 08:00–09:00 and 20:00–21:00 never meet, even though both run every day.
  EXPECT_FALSE(CheckConflict(dailyMorning, dailyEvening, now_));
}

TEST_F(ScheduleRulesTest, AnExpiredOnceScheduleNeverConflicts) {
  // This record is never validated, since Validate would reject a ONCE start a minute before now.
  ScheduleProgram past = MakeSchedule("P", ONCE, now_ - 60, 120);
  ScheduleProgram daily = MakeSchedule("D", DAILY, now_ - 30, 30);
  ASSERT_TRUE(Validate(daily, now_));
  // As the first argument, a ONCE record that started before now conflicts with nothing, although
  // 12:00 lies inside both its span and the daily window.
  EXPECT_FALSE(CheckConflict(past, daily, now_));
  // The new record being the past one does not matter the other way round.
  EXPECT_TRUE(CheckConflict(daily, past, now_));
}

// Two schedules conflict when their real recording intervals meet on some
// day: the wall-clock start on each day a schedule runs, for its length in
// real minutes. 28 March 2027 and 25 October 2026 are the Sundays the
// clocks change in Berlin.
TEST_F(ScheduleRulesTest, SchedulesConflictWhenTheirRealRecordingIntervalsMeet) {
  struct Case {
    const char* what;
    ScheduleProgram p;
    ScheduleProgram q;
    bool conflict;
  };
  // Lengths count real minutes. On a night the clock goes forward, a span therefore ends an hour
  // later by the wall clock. For example, DAILY 23:30 for 180 minutes normally ends at 02:30, but
  // on 28 March 2027 it ends at 03:30 and so covers 03:00–03:20.
  const Case cases[] = {
      // Past midnight on days both run.
      {"WEEKLY Mon+Tue 23:30/60 and WEEKLY Mon+Tue 00:10/10",
       MakeSchedule("P", WEEKLY, Local(2026, 6, 1, 23, 30), 60, kMondayTuesday),
       MakeSchedule("Q", WEEKLY, Local(2026, 6, 2, 0, 10), 10, kMondayTuesday), true},
      {"ONCE Monday 23:30/60 and WEEKLY Mon+Tue 00:10/10", MakeSchedule("P", ONCE, Local(2026, 6, 8, 23, 30), 60),
       MakeSchedule("Q", WEEKLY, Local(2026, 6, 2, 0, 10), 10, kMondayTuesday), true},
      {"ONCE Monday 23:30/60 and WEEKLY Wednesday 00:10/10: the spill reaches Tuesday only",
       MakeSchedule("P", ONCE, Local(2026, 6, 8, 23, 30), 60),
       MakeSchedule("Q", WEEKLY, Local(2026, 6, 3, 0, 10), 10, kWednesday), false},
      {"DAILY 23:30/60 and DAILY 00:15/10", MakeSchedule("P", DAILY, Local(2026, 6, 1, 23, 30), 60),
       MakeSchedule("Q", DAILY, Local(2026, 6, 1, 0, 15), 10), true},
      {"WEEKLY Sunday 23:30/60 and WEEKLY Monday 00:10/10",
       MakeSchedule("P", WEEKLY, Local(2026, 6, 7, 23, 30), 60, kSunday),
       MakeSchedule("Q", WEEKLY, Local(2026, 6, 8, 0, 10), 10, kMonday), true},
      {"WEEKLY Sunday 23:30/60 and WEEKLY Tuesday 00:10/10",
       MakeSchedule("P", WEEKLY, Local(2026, 6, 7, 23, 30), 60, kSunday),
       MakeSchedule("Q", WEEKLY, Local(2026, 6, 9, 0, 10), 10, kTuesday), false},
      // The night the clock goes forward: 01:30 plus an hour is 03:30.
      {"ONCE 01:30/60 and ONCE 03:00/10 on 28 March 2027", MakeSchedule("P", ONCE, Local(2027, 3, 28, 1, 30), 60),
       MakeSchedule("Q", ONCE, Local(2027, 3, 28, 3, 0), 10), true},
      {"ONCE 01:30/60 and ONCE 03:30/10 on 28 March 2027 only touch",
       MakeSchedule("P", ONCE, Local(2027, 3, 28, 1, 30), 60), MakeSchedule("Q", ONCE, Local(2027, 3, 28, 3, 30), 10),
       false},
      {"DAILY 23:30/180 and DAILY 03:00/20 meet on 28 March 2027 only",
       MakeSchedule("P", DAILY, Local(2026, 6, 1, 23, 30), 180), MakeSchedule("Q", DAILY, Local(2026, 6, 1, 3, 0), 20),
       true},
      {"ONCE Saturday 27 March 2027 23:30/180 and WEEKLY Sunday 03:00/20",
       MakeSchedule("P", ONCE, Local(2027, 3, 27, 23, 30), 180),
       MakeSchedule("Q", WEEKLY, Local(2026, 6, 7, 3, 0), 20, kSunday), true},
      // 02:30 does not exist on 28 March 2027: that day it starts at 03:30.
      {"DAILY 02:30/30 and DAILY 03:30/10", MakeSchedule("P", DAILY, Local(2026, 6, 1, 2, 30), 30),
       MakeSchedule("Q", DAILY, Local(2026, 6, 1, 3, 30), 10), true},
      {"WEEKLY Sunday 02:30/30 and WEEKLY Sunday 03:30/10",
       MakeSchedule("P", WEEKLY, Local(2026, 6, 7, 2, 30), 30, kSunday),
       MakeSchedule("Q", WEEKLY, Local(2026, 6, 7, 3, 30), 10, kSunday), true},
      {"WEEKLY Saturday 02:30/30 and WEEKLY Saturday 03:30/10: no Saturday changes the clock",
       MakeSchedule("P", WEEKLY, Local(2026, 6, 6, 2, 30), 30, kSaturday),
       MakeSchedule("Q", WEEKLY, Local(2026, 6, 6, 3, 30), 10, kSaturday), false},
      {"DAILY 02:30/30 and ONCE 03:40/10 on 28 March 2027", MakeSchedule("P", DAILY, Local(2026, 6, 1, 2, 30), 30),
       MakeSchedule("Q", ONCE, Local(2027, 3, 28, 3, 40), 10), true},
      {"DAILY 02:30/30 and DAILY 03:00/30 only touch, also on both change days",
       MakeSchedule("P", DAILY, Local(2026, 6, 1, 2, 30), 30), MakeSchedule("Q", DAILY, Local(2026, 6, 1, 3, 0), 30),
       false},
      // The night the clock goes back: 23:30 summer time plus four hours is
      // 02:30 winter time, after the first 02:45 and before 03:00.
      {"ONCE 24 October 2026 23:30/240 and ONCE 02:45/10 the next day",
       MakeSchedule("P", ONCE, Local(2026, 10, 24, 23, 30), 240),
       MakeSchedule("Q", ONCE, Local(2026, 10, 25, 2, 45), 10), true},
      {"ONCE 24 October 2026 23:30/240 and ONCE 03:00/20 the next day",
       MakeSchedule("P", ONCE, Local(2026, 10, 24, 23, 30), 240),
       MakeSchedule("Q", ONCE, Local(2026, 10, 25, 3, 0), 20), false},
  };
  // Each case is checked in both orders. Here conflict is symmetric, unlike the expired ONCE
  // record above.
  for (const Case& c : cases) {
    EXPECT_EQ(CheckConflict(c.p, c.q, now_), c.conflict) << c.what;
    EXPECT_EQ(CheckConflict(c.q, c.p, now_), c.conflict) << c.what << " (the other way round)";
  }
}

// Records that fail validation (shown enabled after a load) or that a
// status change stored unchecked never meet another schedule.
TEST_F(ScheduleRulesTest, ARecordThatIsNotRunnableNeverConflicts) {
  const std::int64_t eight = Local(2026, 6, 1, 20, 0);
  // None of these records passes through Validate. CheckConflict must judge them from their raw
  // fields, and this DAILY record still conflicts with the runnable WEEKLY one below.
  const ScheduleProgram daily = MakeSchedule("D", DAILY, eight, 60);
  ScheduleProgram noId = MakeSchedule("", DAILY, eight, 60);
  ScheduleProgram wakeUpTooLong = MakeSchedule("W", ONCE, eight + 86400, 1441);
  wakeUpTooLong.SetAction(kWakeUpAction);
  struct Case {
    const char* what;
    ScheduleProgram record;
  };
  const Case cases[] = {
      {"WEEKLY without days", MakeSchedule("A", WEEKLY, eight, 60)},
      {"interval 3", MakeSchedule("A", 3, eight, 60)},
      {"interval -1", MakeSchedule("A", -1, eight + 86400, 60)},
      {"length 2147483647", MakeSchedule("A", DAILY, eight, 2147483647)},
      {"length 1441", MakeSchedule("A", DAILY, eight, 1441)},
      {"no length", MakeSchedule("A", DAILY, eight, 0)},
      {"negative length", MakeSchedule("A", ONCE, eight + 86400, -2147483647 - 1)},
      {"no ID", noId},
      {"wake-up longer than a day", wakeUpTooLong},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(CheckConflict(c.record, daily, now_)) << c.what;
    EXPECT_FALSE(CheckConflict(daily, c.record, now_)) << c.what << " (as the new schedule)";
  }
  // The same schedule with its fields in order does conflict.
  EXPECT_TRUE(CheckConflict(MakeSchedule("A", WEEKLY, eight, 60, kMonday), daily, now_));
}

// IsRunnable applies the same field rules as Validate but ignores the clock. So a ONCE record
// whose start has passed is runnable but fails Validate at now_.
TEST_F(ScheduleRulesTest, RunnableMeansValidWhateverTheTime) {
  struct Case {
    const char* what;
    ScheduleProgram record;
    bool runnable;
    bool validNow;
  };
  ScheduleProgram wakeUp = MakeSchedule("SI_WAKEUP_ONLY", ONCE, now_ + 60, 0);
  wakeUp.SetAction(kWakeUpAction);
  const Case cases[] = {
      {"ONCE whose start has passed", MakeSchedule("A", ONCE, now_ - 3600, 30), true, false},
      {"DAILY a day long", MakeSchedule("A", DAILY, now_ - 86400 * 400, 1440), true, true},
      {"WEEKLY with a day", MakeSchedule("A", WEEKLY, now_, 30, kSunday), true, true},
      {"wake-up of no length", wakeUp, true, true},
      {"WEEKLY without days", MakeSchedule("A", WEEKLY, now_, 30), false, false},
      {"interval 3", MakeSchedule("A", 3, now_ + 60, 30), false, false},
      {"length 2147483647", MakeSchedule("A", ONCE, now_ + 60, 2147483647), false, false},
      {"no length", MakeSchedule("A", DAILY, now_, 0), false, false},
      {"no ID", MakeSchedule("", DAILY, now_, 30), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRunnable(c.record), c.runnable) << c.what;
    // The copy is needed because Validate takes the record by reference and changes its days and
    // error word, while c.record is const.
    ScheduleProgram validated = c.record;
    EXPECT_EQ(Validate(validated, now_), c.validNow) << c.what;
  }
}

}  // namespace
}  // namespace TESKTV::SCHEDULE
