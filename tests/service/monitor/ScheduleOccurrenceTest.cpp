/*
 * Checks the pure timing functions under a pinned Europe/Berlin zone. NextOccurrence gives a
 * record's next start from a time and a grace. CollectDue picks the records that are due now, from
 * a start to 29 seconds after it, or due soon, in the 60 seconds before it. NearestTime gives the
 * earliest start strictly after now, or 0 when there is none. The tables trace each expectation
 * from the interval and the weekdays, and the clock-change tests walk whole nights second by
 * second to show that all three functions agree on one start.
 */
#include "service/monitor/ScheduleOccurrence.h"

#include <gtest/gtest.h>

#include "tests/service/monitor/MonitorTestSupport.h"

namespace TESKTV::SCHEDULE {
namespace {

using testing::Describe;
using testing::Local;
using testing::MakeSchedule;

// Index 0 is Monday and index 6 is Sunday, as kSunday and the WEEKLY cases below show.
constexpr DayOfWeeks kMondayWednesday{1, 0, 1, 0, 0, 0, 0};
constexpr DayOfWeeks kWednesday{0, 0, 1, 0, 0, 0, 0};
constexpr DayOfWeeks kSunday{0, 0, 0, 0, 0, 0, 1};

class ScheduleOccurrenceTest : public ::testing::Test {
 protected:
  // Pinning here, before any test body runs, makes every Local and ToLocal call read Berlin time,
  // which the daylight-saving expectations depend on.
  void SetUp() override { testing::PinBerlinTime(); }

  // Wraps a record as a ScheduleRecord, a shared pointer to const, so lists can be built in the
  // form CollectDue and NearestTime take.
  static ScheduleRecord Shared(ScheduleProgram record) {
    return std::make_shared<const ScheduleProgram>(std::move(record));
  }
};

TEST_F(ScheduleOccurrenceTest, NextOccurrenceFollowsTheInterval) {
  struct Case {
    const char* what;
    ScheduleProgram record;
    std::int64_t now;
    // In the DAILY rows, grace 1 still gives today's 20:00 at 20:01:59 and tomorrow's at 20:02,
    // while grace 0 already gives tomorrow's at 20:01.
    int grace;
    // DAILY 20:00:33 seen at 20:00:20 expects 20:00:00, so a repeating interval drops the stored
    // seconds, while ONCE keeps its 17 seconds.
    std::int64_t expected;
  };
  // 2026-06-01 is a Monday.
  const Case cases[] = {
      {"ONCE is its start, past or not", MakeSchedule("O", ONCE, Local(2026, 5, 1, 20, 0, 17), 30),
       Local(2026, 6, 1, 9, 0), 1, Local(2026, 5, 1, 20, 0, 17)},
      {"unknown interval counts as ONCE", MakeSchedule("U", 7, Local(2026, 5, 1, 20, 0), 30), Local(2026, 6, 1, 9, 0),
       0, Local(2026, 5, 1, 20, 0)},
      {"DAILY 20:00 at 20:00:20, grace 1: today", MakeSchedule("D", DAILY, Local(2026, 1, 4, 20, 0, 33), 30),
       Local(2026, 6, 1, 20, 0, 20), 1, Local(2026, 6, 1, 20, 0)},
      {"DAILY 20:00 at 20:01:59, grace 1: still today", MakeSchedule("D", DAILY, Local(2026, 1, 4, 20, 0), 30),
       Local(2026, 6, 1, 20, 1, 59), 1, Local(2026, 6, 1, 20, 0)},
      {"DAILY 20:00 at 20:02, grace 1: tomorrow", MakeSchedule("D", DAILY, Local(2026, 1, 4, 20, 0), 30),
       Local(2026, 6, 1, 20, 2), 1, Local(2026, 6, 2, 20, 0)},
      {"DAILY 20:00 at 20:01, grace 0: tomorrow", MakeSchedule("D", DAILY, Local(2026, 1, 4, 20, 0), 30),
       Local(2026, 6, 1, 20, 1), 0, Local(2026, 6, 2, 20, 0)},
      {"DAILY across the end of a year", MakeSchedule("D", DAILY, Local(2026, 1, 4, 6, 0), 30),
       Local(2026, 12, 31, 7, 0), 0, Local(2027, 1, 1, 6, 0)},
      {"WEEKLY Mon+Wed 08:00 on Monday 09:00: Wednesday",
       MakeSchedule("W", WEEKLY, Local(2026, 1, 5, 8, 0), 30, kMondayWednesday), Local(2026, 6, 1, 9, 0), 0,
       Local(2026, 6, 3, 8, 0)},
      {"WEEKLY Mon+Wed 08:00 on Wednesday 07:00: that day",
       MakeSchedule("W", WEEKLY, Local(2026, 1, 5, 8, 0), 30, kMondayWednesday), Local(2026, 6, 3, 7, 0), 0,
       Local(2026, 6, 3, 8, 0)},
      {"WEEKLY Mon+Wed 08:00 on Wednesday 09:00: next Monday",
       MakeSchedule("W", WEEKLY, Local(2026, 1, 5, 8, 0), 30, kMondayWednesday), Local(2026, 6, 3, 9, 0), 0,
       Local(2026, 6, 8, 8, 0)},
      {"WEEKLY Wednesday only on Wednesday 09:00: a week later",
       MakeSchedule("W", WEEKLY, Local(2026, 1, 7, 8, 0), 30, kWednesday), Local(2026, 6, 3, 9, 0), 0,
       Local(2026, 6, 10, 8, 0)},
      {"WEEKLY Mon+Wed from Sunday wraps to Monday",
       MakeSchedule("W", WEEKLY, Local(2026, 1, 5, 8, 0), 30, kMondayWednesday), Local(2026, 6, 7, 9, 0), 0,
       Local(2026, 6, 8, 8, 0)},
      {"WEEKLY without days, not past: today", MakeSchedule("W", WEEKLY, Local(2026, 1, 5, 8, 0), 30),
       Local(2026, 6, 3, 7, 0), 0, Local(2026, 6, 3, 8, 0)},
      {"WEEKLY without days, past: tomorrow", MakeSchedule("W", WEEKLY, Local(2026, 1, 5, 8, 0), 30),
       Local(2026, 6, 3, 9, 0), 0, Local(2026, 6, 4, 8, 0)},
  };
  // Each case stands alone; on failure Describe prints both values as readable local times.
  for (const Case& c : cases) {
    const std::int64_t next = NextOccurrence(c.record, c.now, c.grace);
    EXPECT_EQ(next, c.expected) << c.what << ": got " << Describe(next) << ", want " << Describe(c.expected);
  }
}

TEST_F(ScheduleOccurrenceTest, NextOccurrenceOnTheDaysTheClockChanges) {
  // 29 March 2026: 02:00 winter time becomes 03:00 summer time.
  const ScheduleProgram daily0230 = MakeSchedule("D", DAILY, Local(2026, 1, 4, 2, 30), 30);
  const std::int64_t spring = NextOccurrence(daily0230, Local(2026, 3, 29, 1, 0), 0);
  // 02:30 does not exist that day; read on winter time it is 03:30 summer
  // time, an hour and a half after 01:00.
  EXPECT_EQ(spring, Local(2026, 3, 29, 3, 30)) << Describe(spring);
  EXPECT_EQ(spring - Local(2026, 3, 29, 1, 0), 5400);

  const ScheduleProgram daily0300 = MakeSchedule("D", DAILY, Local(2026, 1, 4, 3, 0), 30);
  // 03:00 summer time is only one hour after 01:00, because the hour from 02:00 to 03:00 is
  // skipped.
  EXPECT_EQ(NextOccurrence(daily0300, Local(2026, 3, 29, 1, 0), 0) - Local(2026, 3, 29, 1, 0), 3600);
  // From Saturday 21:00 the next 20:00 is 22 hours away.
  const ScheduleProgram daily2000 = MakeSchedule("D", DAILY, Local(2026, 1, 4, 20, 0), 30);
  EXPECT_EQ(NextOccurrence(daily2000, Local(2026, 3, 28, 21, 0), 0) - Local(2026, 3, 28, 21, 0), 22 * 3600);

  // 25 October 2026: 03:00 summer time becomes 02:00 winter time; 02:30
  // happens twice and the first one counts.
  const std::int64_t autumn = NextOccurrence(daily0230, Local(2026, 10, 25, 0, 0), 0);
  // Two and a half hours of elapsed seconds after midnight land on the first 02:30, still in
  // summer time; the second 02:30 would be three and a half hours on.
  EXPECT_EQ(autumn, Local(2026, 10, 25, 0, 0) + 2 * 3600 + 1800);
  EXPECT_TRUE(quorvane::platform::ToLocal(autumn).dst);
  // Saturday 21:00 to Sunday 20:00 takes in the repeated hour, so it is 24 hours rather than 23.
  EXPECT_EQ(NextOccurrence(daily2000, Local(2026, 10, 24, 21, 0), 0) - Local(2026, 10, 24, 21, 0), 24 * 3600);
  // A WEEKLY Sunday schedule seen on Saturday, across the change.
  const ScheduleProgram sunday = MakeSchedule("W", WEEKLY, Local(2026, 1, 4, 4, 0), 30, {0, 0, 0, 0, 0, 0, 1});
  // Saturday 04:00 to Sunday 04:00 local time takes in the repeated hour, hence 25 hours.
  EXPECT_EQ(NextOccurrence(sunday, Local(2026, 10, 24, 4, 0), 0) - Local(2026, 10, 24, 4, 0), 25 * 3600);
}

TEST_F(ScheduleOccurrenceTest, CollectDueSelectsStartedAndComingSchedules) {
  // Both records start at this Monday 20:00, so every row below expects either both of them or
  // neither.
  const std::int64_t eight = Local(2026, 6, 1, 20, 0);
  const ScheduleList list = {
      Shared(MakeSchedule("daily", DAILY, Local(2026, 1, 4, 20, 0), 30)),
      Shared(MakeSchedule("once", ONCE, eight, 30)),
  };
  struct Case {
    const char* what;
    std::int64_t now;
    DueMode mode;
    std::size_t count;
  };
  // The rows bound due-now to start through start + 29 and due-soon to start - 60 through start -
  // 1, with both ends checked.
  const Case cases[] = {
      {"due now at 20:00:00", eight, DueMode::kDueNow, 2},
      {"due now at 20:00:20", eight + 20, DueMode::kDueNow, 2},
      {"due now at 20:00:29", eight + 29, DueMode::kDueNow, 2},
      {"not due now at 20:00:30", eight + 30, DueMode::kDueNow, 0},
      {"not due now at 20:00:40", eight + 40, DueMode::kDueNow, 0},
      {"ONCE 45 s past is not due", eight + 45, DueMode::kDueNow, 0},
      {"not due now before the start", eight - 1, DueMode::kDueNow, 0},
      {"due soon 60 s before", eight - 60, DueMode::kDueSoon, 2},
      {"due soon 1 s before", eight - 1, DueMode::kDueSoon, 2},
      {"not due soon 61 s before", eight - 61, DueMode::kDueSoon, 0},
      {"not due soon at the start", eight, DueMode::kDueSoon, 0},
  };
  // CollectDue is called with the mode before the time.
  for (const Case& c : cases) EXPECT_EQ(CollectDue(list, c.mode, c.now).size(), c.count) << c.what;

  // At 20:00:40 the DAILY one's next start is still today's (grace 1)...
  EXPECT_EQ(NextOccurrence(*list[0], eight + 40, 1), eight);
  // ... and the due list keeps list order.
  const ScheduleList due = CollectDue(list, DueMode::kDueNow, eight + 5);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0]->GetID(), "daily");
  EXPECT_EQ(due[1]->GetID(), "once");
}

TEST_F(ScheduleOccurrenceTest, DisabledSchedulesAreNeverDueNorNearest) {
  ScheduleProgram disabled = MakeSchedule("off", ONCE, Local(2026, 6, 1, 20, 0), 30);
  disabled.SetEnable(0);
  const ScheduleList list = {Shared(disabled)};
  // Ten-second steps from 19:58 to 20:01:50 cover the whole due-soon and due-now windows.
  for (std::int64_t now = Local(2026, 6, 1, 19, 58); now < Local(2026, 6, 1, 20, 2); now += 10) {
    EXPECT_TRUE(CollectDue(list, DueMode::kDueNow, now).empty());
    EXPECT_TRUE(CollectDue(list, DueMode::kDueSoon, now).empty());
  }
  // 0 is the answer for "no start to wake for".
  EXPECT_EQ(NearestTime(list, Local(2026, 6, 1, 12, 0)), 0);
}

TEST_F(ScheduleOccurrenceTest, NearestTimeIsTheEarliestStartStrictlyAfterNow) {
  const std::int64_t now = Local(2026, 3, 29, 1, 0);
  // "past" lies before now and "exactly now" equals it, so NearestTime skips both, being strictly
  // after now; the check on those two alone returns 0.
  const ScheduleList list = {
      Shared(MakeSchedule("past", ONCE, now - 600, 30)),
      Shared(MakeSchedule("exactly now", ONCE, now, 30)),
      Shared(MakeSchedule("daily 03:00", DAILY, Local(2026, 1, 4, 3, 0), 30)),
      Shared(MakeSchedule("once later", ONCE, Local(2026, 3, 29, 5, 0), 30)),
  };
  // 03:00 summer time, one hour away on the day the clock goes forward: a
  // wake-up two minutes before it is 58 minutes from now.
  EXPECT_EQ(NearestTime(list, now), Local(2026, 3, 29, 3, 0));
  EXPECT_EQ(NearestTime(list, now) - 120 - now, 58 * 60);
  EXPECT_EQ(NearestTime({}, now), 0);
  EXPECT_EQ(NearestTime({list[0], list[1]}, now), 0);
}

// 28 March 2027 the clock goes from 02:00 winter time to 03:00 summer
// time: 02:30 does not exist and a 02:30 schedule starts at 03:30. On
// 31 October 2027 it goes back from 03:00 to 02:00: 02:30 happens twice and
// only the first one starts. The wake-up time, the minute of preparation
// and the start all follow that one start, second by second through each
// night.
TEST_F(ScheduleOccurrenceTest, OnTheDaysTheClockChangesOneStartIsWokenForPreparedAndDueOnce) {
  struct Night {
    const char* what;
    std::int64_t from;
    std::int64_t to;
    std::int64_t start;
  };
  const Night nights[] = {
      {"spring", Local(2027, 3, 27, 23, 0), Local(2027, 3, 28, 5, 0), Local(2027, 3, 28, 3, 30)},
      {"autumn", Local(2027, 10, 30, 23, 0), Local(2027, 10, 31, 5, 0), Local(2027, 10, 31, 2, 30)},
  };
  // Both 2027 change nights fall on a Sunday, so the WEEKLY Sunday record must give the same
  // single start as the DAILY one.
  const ScheduleRecord daily = Shared(MakeSchedule("daily", DAILY, Local(2027, 1, 4, 2, 30), 30));
  const ScheduleRecord sunday = Shared(MakeSchedule("sunday", WEEKLY, Local(2027, 1, 3, 2, 30), 30, kSunday));
  // 03:30 summer time is an hour and a half after 01:00 winter time; the
  // autumn start is the 02:30 of summer time.
  ASSERT_EQ(nights[0].start - Local(2027, 3, 28, 1, 0), 90 * 60);
  // Summer time confirms that the autumn start is the first of the two 02:30s.
  ASSERT_TRUE(quorvane::platform::ToLocal(nights[1].start).dst);
  for (const Night& night : nights) {
    for (const ScheduleRecord& record : {daily, sunday}) {
      const ScheduleList list = {record};
      const std::string what = std::string(night.what) + " " + record->GetID();
      EXPECT_EQ(NearestTime(list, night.from), night.start) << what << ": " << Describe(NearestTime(list, night.from));
      std::int64_t dueNow = 0;
      std::int64_t dueSoon = 0;
      // Every second from 23:00 to 05:00 is tried, and each one that is due now or due soon must
      // fall inside its window around the single start.
      for (std::int64_t now = night.from; now < night.to; ++now) {
        if (!CollectDue(list, DueMode::kDueNow, now).empty()) {
          ++dueNow;
          EXPECT_TRUE(now >= night.start && now < night.start + 30) << what << ": due at " << Describe(now);
        }
        if (!CollectDue(list, DueMode::kDueSoon, now).empty()) {
          ++dueSoon;
          EXPECT_TRUE(now >= night.start - 60 && now < night.start) << what << ": prepared at " << Describe(now);
        }
      }
      // Exactly 30 due-now seconds and 60 due-soon seconds mean each window opens once, so neither
      // a skipped nor a repeated 02:30 yields a second or a missing start.
      EXPECT_EQ(dueNow, 30) << what;
      EXPECT_EQ(dueSoon, 60) << what;
    }
  }
}

}  // namespace
}  // namespace TESKTV::SCHEDULE
