/*
 * Drives PowerManager against a simulated clock, an event loop, fake wake timers, a fake power
 * system and a fake wake setting. It checks the sleep-action timer with its last-minute countdown,
 * the refusing and locking of suspends around due schedules, and the wake-up timer and firmware
 * alarm set before a sleep, hibernation or power-off. Each test moves the clock, and the
 * LoopWindowPoster hands every posted message that has a timer kind back to OnTimerMessage. The
 * hooks answer from fields: nearest_ for the next schedule's start, preparing_ for a preparation,
 * and remain_ and closeAP_ to record the countdown and AP-close calls.
 */
#include "service/power/PowerManager.h"

#include <gtest/gtest.h>

#include "platform/clock/SimulatedClock.h"
#include "platform/loop/EventLoop.h"
#include "platform/session/FakeConsoleUserProvider.h"
#include "service/messages/LoopWindowPoster.h"
#include "service/power/AwakeFallbackWakeTimers.h"
#include "tests/service/monitor/MonitorTestSupport.h"
#include "tests/service/power/FakePowerSystem.h"
#include "tests/support/FakeWakeTimer.h"

namespace TESKTV::SERVICE {
namespace {

namespace platform = quorvane::platform;
using testing::FakePower;
using testing::FakeWakeSetting;
using namespace std::chrono_literals;
using SCHEDULE::testing::Local;
using SCHEDULE::testing::SecondsOf;
using SCHEDULE::testing::WallAt;

class PowerManagerTest : public ::testing::Test, private SCHEDULE::testing::BerlinTimePinned {
 protected:
  PowerManagerTest()
      : start_(Local(2026, 6, 1, 21, 0, 0)),
        clock_(WallAt(start_)),
        folder_(clock_),
        loop_(platform::EventLoop::Create(clock_).value()),
        wakeTimers_(clock_),
        fallback_(wakeTimers_, folder_.log()),
        users_(platform::ConsoleUser{1000, "anna", "/home/anna", "S-1-22-1-1000"}),
        power_(clock_),
        poster_(*loop_, [this](const PostedMessage& message) {
          // Messages without a timer kind are dropped. manager_ is read only when a message is
          // delivered, so the poster reaches whichever manager Remake built last.
          if (const auto kind = TimerKindOfMessage(message.message)) manager_->OnTimerMessage(*kind);
        }) {
    Remake();
  }
  ~PowerManagerTest() override { manager_.reset(); }

  // A fresh manager (the clock goes on).
  void Remake() {
    // The old manager is released before the new one is built, because both use timerOwner 1.
    manager_.reset();
    PowerManager::Dependencies deps;
    deps.loop = loop_.get();
    deps.window = &poster_;
    deps.timerOwner = 1;
    deps.log = &folder_.log();
    deps.wakeTimers = &fallback_;
    deps.power = &power_;
    deps.wakeSetting = &setting_;
    deps.consoleUsers = &users_;
    // Sixty seconds of countdown: an action set further ahead than this reports its last minute
    // through invokeRemainTime, and a shorter one reports nothing.
    deps.countDownSec = 60;
    PowerManager::Hooks hooks;
    // No value means no monitor, and zero means no schedule ahead.
    // NoScheduleAheadOrNoMonitorArmsNoWakeUp tries both.
    hooks.nearestTime = [this] { return nearest_; };
    hooks.invokeRemainTime = [this](std::int32_t category, std::int32_t seconds) {
      remain_.push_back({category, seconds});
    };
    hooks.invokeCloseAP = [this] { ++closeAP_; };
    hooks.recordingPrepared = [this] { return preparing_; };
    manager_ = std::make_unique<PowerManager>(deps, hooks);
  }

  std::int64_t Now() const { return SecondsOf(clock_.Wall()); }
  // The wake-up timer's arming, if one is armed now.
  std::optional<std::int64_t> ArmedWakeUp() const {
    for (const auto& arming : wakeTimers_.Armed()) {
      // Only the arming named TeskUserTimer6 counts; every other arming in the fake factory is
      // ignored.
      if (arming.name == "TeskUserTimer6") return SecondsOf(arming.due);
    }
    return std::nullopt;
  }

  const std::int64_t start_;
  platform::SimulatedClock clock_;
  SCHEDULE::testing::ServiceFolder folder_;
  std::unique_ptr<platform::EventLoop> loop_;
  quorvane::testing::FakeWakeTimerFactory wakeTimers_;
  AwakeFallbackWakeTimers fallback_;
  platform::FakeConsoleUserProvider users_;
  FakePower power_;
  FakeWakeSetting setting_;
  std::optional<std::int64_t> nearest_;  // nothing: no monitor
  bool preparing_ = false;
  std::vector<std::pair<std::int32_t, std::int32_t>> remain_;
  int closeAP_ = 0;
  LoopWindowPoster poster_;
  std::unique_ptr<PowerManager> manager_;
};

TEST_F(PowerManagerTest, ShutDownAfterAnHourCountsDownTheLastMinuteToTheQuickControl) {
  // Category 3 at 3630 s: the countdown timer is due at 3630 - 60 = 3570 s. After 3569 s, 1 s is
  // left, and GetSleepTime adds the 60 s countdown, which gives 61.
  manager_->SetSleepTime(3, 3630);
  clock_.Advance(3569s);
  EXPECT_TRUE(remain_.empty());
  EXPECT_EQ(manager_->GetSleepTime().category, 3);
  EXPECT_EQ(manager_->GetSleepTime().seconds, 1 + 60);

  clock_.Advance(1s);  // the timer fires after 3570 s
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][WindowProc] set timer to sleep ..."));
  clock_.Advance(59s);
  // One call each second from 3571 s to 3629 s, counting 59 down to 1. The power-off at 3630 s
  // reports no 0.
  ASSERT_EQ(remain_.size(), 59u);
  for (std::size_t i = 0; i < remain_.size(); ++i) {
    EXPECT_EQ(remain_[i], (std::pair<std::int32_t, std::int32_t>{3, static_cast<std::int32_t>(59 - i)}));
  }
  EXPECT_TRUE(power_.Actions().empty());
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][OnTimer] Countdow: 1"));

  clock_.Advance(1s);
  EXPECT_EQ(Now(), start_ + 3630);
  EXPECT_EQ(power_.Actions(), std::vector<std::string>{"PowerOff"});
  EXPECT_EQ(remain_.size(), 59u);
  EXPECT_FALSE(manager_->CountdownFirst());
  EXPECT_EQ(manager_->SleepActionTimer(), nullptr);
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][ShutDown] Entry"));
}

TEST_F(PowerManagerTest, AnActionShorterThanTheCountdownRunsWithoutOne) {
  // 30 s is shorter than the 60 s countdown, so only the action timer runs and no remaining time
  // is reported.
  manager_->SetSleepTime(0, 30);
  clock_.Advance(29s);
  EXPECT_TRUE(power_.Actions().empty());
  clock_.Advance(1s);
  EXPECT_EQ(power_.Actions(), std::vector<std::string>{"Suspend"});
  EXPECT_TRUE(remain_.empty());
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][WindowProc] call NotifyRemainProc .."));
}

TEST_F(PowerManagerTest, CancellingDuringTheCountdownStopsIt) {
  // The countdown starts at 120 - 60 = 60 s, so by 70 s it has reported ten times. Nothing is
  // reported after the cancel.
  manager_->SetSleepTime(1, 120);
  clock_.Advance(70s);
  EXPECT_EQ(remain_.size(), 10u);
  manager_->CancelSleepTime();
  clock_.Advance(600s);
  EXPECT_EQ(remain_.size(), 10u);
  EXPECT_TRUE(power_.Actions().empty());
  EXPECT_EQ(manager_->GetSleepTime().seconds, 0);
}

TEST_F(PowerManagerTest, AMessageOfACancelledTimerDoesNothing) {
  manager_->SetSleepTime(0, 10);
  clock_.Advance(10s);
  EXPECT_EQ(power_.Actions(), std::vector<std::string>{"Suspend"});
  // A message posted for the cancelled timer still reaches the manager, and it must not run the
  // action a second time.
  manager_->SetSleepTime(0, 10);
  manager_->CancelSleepTime();
  manager_->OnTimerMessage(TimerKind::kStandby);  // was queued before the cancel
  clock_.Advance(20s);
  EXPECT_EQ(power_.Actions(), std::vector<std::string>{"Suspend"});
}

TEST_F(PowerManagerTest, EachCategoryDoesItsActionAndFiveAndSevenDoNothing) {
  // Category 2 logs off the console user, 4 closes the AP through the hook, and 5 and 7 arm no
  // action timer at all.
  const std::pair<std::int32_t, std::vector<std::string>> cases[] = {
      {0, {"Suspend"}}, {1, {"Hibernate"}}, {2, {"LogOff anna"}}, {3, {"PowerOff"}}, {4, {}}, {5, {}}, {7, {}},
  };
  for (const auto& [category, actions] : cases) {
    SCOPED_TRACE(category);
    power_.calls.clear();
    closeAP_ = 0;
    manager_->SetSleepTime(category, 10);
    EXPECT_EQ(manager_->SleepActionTimer() != nullptr, category <= 4);
    clock_.Advance(11s);
    EXPECT_EQ(power_.Actions(), actions);
    EXPECT_EQ(closeAP_, category == 4 ? 1 : 0);
  }
}

TEST_F(PowerManagerTest, ASuspendQueryIsRefusedWhenAScheduleIsDueWithin150Seconds) {
  // 100 s ahead lies within 150 s, so the query is refused and nothing is armed. At 200 s ahead
  // the suspend goes on, and the wake-up is armed 120 s before the schedule, at start + 80.
  nearest_ = start_ + 100;
  EXPECT_EQ(manager_->DoPowerBroadcast(PowerEvent::kQuerySuspend), PowerManager::kRefuse);
  EXPECT_FALSE(ArmedWakeUp());

  nearest_ = start_ + 200;
  EXPECT_EQ(manager_->DoPowerBroadcast(PowerEvent::kQuerySuspend), 0);
  // The wake-up arming shows only after RunDue, that is, after DoPowerBroadcast has returned.
  clock_.RunDue();
  EXPECT_EQ(ArmedWakeUp(), start_ + 80);
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][CreateTimer] AC wakeup Enable OK! "));
}

TEST_F(PowerManagerTest, NoScheduleAheadOrNoMonitorArmsNoWakeUp) {
  // Neither no monitor (no value) nor no schedule ahead (zero) arms a wake-up, on a suspend
  // broadcast and after the manager's own action alike.
  for (std::optional<std::int64_t> nearest : {std::optional<std::int64_t>(), std::optional<std::int64_t>(0)}) {
    nearest_ = nearest;
    EXPECT_EQ(manager_->DoPowerBroadcast(PowerEvent::kSuspend), 0);
    clock_.RunDue();
    EXPECT_FALSE(ArmedWakeUp());
    EXPECT_EQ(manager_->WakeUpTimer(), nullptr);
  }
  // After a recording too.
  manager_->SetSleepTime(0, 10);
  clock_.Advance(10s);
  EXPECT_EQ(power_.Actions(), std::vector<std::string>{"Suspend"});
  EXPECT_FALSE(ArmedWakeUp());
}

TEST_F(PowerManagerTest, TheActionArmsTheWakeUpForTheNextScheduleAndTheFirmwareAlarm) {
  nearest_ = start_ + 7200;
  manager_->SetSleepTime(1, 10);
  clock_.Advance(10s);
  EXPECT_EQ(power_.Actions(), std::vector<std::string>{"Hibernate"});
  // Armed 120 s before the schedule, both as a wake timer and as the firmware alarm.
  EXPECT_EQ(ArmedWakeUp(), start_ + 7200 - 120);
  ASSERT_TRUE(power_.alarm);
  EXPECT_EQ(SecondsOf(*power_.alarm), start_ + 7200 - 120);
}

TEST_F(PowerManagerTest, TheSleepLocksFollowTheSchedulesAndTheSleepFrame) {
  nearest_ = start_ + 200;
  // Start takes the delay lock at once. The block lock follows how near the next schedule is, and
  // it changes only at the manager's periodic check.
  manager_->Start();
  EXPECT_TRUE(power_.delay);
  EXPECT_FALSE(power_.block);
  clock_.Advance(45s);
  EXPECT_FALSE(power_.block);
  // At 55 s the schedule is 145 s ahead, inside the 150 s window; at 45 s it was still 155 s
  // ahead.
  clock_.Advance(10s);  // 145 s ahead, seen at the next check
  EXPECT_TRUE(power_.block);
  nearest_ = 0;  // the schedule was removed
  clock_.Advance(5s);
  EXPECT_FALSE(power_.block);

  // A running recording blocks sleep on its own until its end, here 600 s ahead.
  manager_->RecordingRunsUntil(Now() + 600);
  EXPECT_TRUE(power_.block);
  clock_.Advance(605s);
  EXPECT_FALSE(power_.block);

  nearest_ = Now() + 1000;
  ASSERT_TRUE(power_.handler);
  // On the sleep signal the wake-up is armed 1000 - 120 = 880 s ahead. The delay lock is held
  // until that arming is done and is released a second later.
  power_.handler(true);
  const std::int64_t suspendedAt = Now();
  clock_.RunDue();
  EXPECT_EQ(ArmedWakeUp(), suspendedAt + 880);
  EXPECT_TRUE(power_.delay);  // until the wake-up is surely armed
  clock_.Advance(1s);
  EXPECT_FALSE(power_.delay);
  EXPECT_TRUE(setting_.enabled);

  // Waking retakes the delay lock for the next sleep and disables the wake setting again.
  power_.handler(false);
  EXPECT_TRUE(power_.delay);
  EXPECT_FALSE(setting_.enabled);
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][DoPowerBroadcast] AC wakeup Disable OK! "));
}

TEST_F(PowerManagerTest, ATimerThatCannotWakeTheSystemStillFiresWhileAwake) {
  // Without wake support the fallback keeps the timer firing while the system is awake, and it
  // logs that the timer cannot wake it.
  wakeTimers_.SetWakeSupported(false);
  manager_->SetSleepTime(0, 30);
  clock_.Advance(30s);
  EXPECT_EQ(power_.Actions(), std::vector<std::string>{"Suspend"});
  bool logged = false;
  for (const std::string& line : folder_.LogLines()) {
    if (line.find("TeskUserTimer0 cannot wake the system") != std::string::npos) logged = true;
  }
  EXPECT_TRUE(logged);
}

TEST_F(PowerManagerTest, ASuspendThatGoesAheadAlthoughRefusedStillWakesForTheRecording) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> scheduleIn;  // from the suspend; nothing: none ahead
    bool preparing;
    std::int64_t recordingFor;  // seconds the recording program still runs
    std::int64_t wakeIn;
  };
  // kEarliestWakeSeconds is the soonest wake the alarm is given. Schedules 30 s, 100 s and 125 s
  // ahead would give wake times of 120 s before them, which are below that floor, so they wake at
  // the floor. 140 s gives 140 - 120 = 20 s. A preparing or running recording also wakes at the
  // floor.
  const Case cases[] = {
      {"schedule in 100 s", 100, false, 0, PowerManager::kEarliestWakeSeconds},
      {"schedule in 30 s", 30, false, 0, PowerManager::kEarliestWakeSeconds},
      {"schedule in 125 s", 125, false, 0, PowerManager::kEarliestWakeSeconds},
      {"schedule in 140 s", 140, false, 0, 20},
      {"a recording is being prepared", std::nullopt, true, 0, PowerManager::kEarliestWakeSeconds},
      {"a recording runs", 7200, false, 600, PowerManager::kEarliestWakeSeconds},
  };
  manager_->Start();
  for (const Case& c : cases) [&] {
    SCOPED_TRACE(c.what);
    // Zero when no schedule is ahead, so in those cases only the preparation or the recording
    // blocks suspends.
    nearest_ = c.scheduleIn ? Now() + *c.scheduleIn : 0;
    preparing_ = c.preparing;
    if (c.recordingFor > 0) manager_->RecordingRunsUntil(Now() + c.recordingFor);
    manager_->CheckSchedules();
    EXPECT_TRUE(power_.block) << "suspends are refused";

    // logind suspends all the same (the lock was ignored).
    const std::int64_t suspendedAt = Now();
    power_.handler(true);
    clock_.RunDue();
    EXPECT_EQ(ArmedWakeUp(), suspendedAt + c.wakeIn) << "a wake-up in the past sets no alarm";
    ASSERT_TRUE(power_.alarm) << "it may be a hibernation";
    EXPECT_EQ(SecondsOf(*power_.alarm), suspendedAt + c.wakeIn);

    clock_.Advance(std::chrono::seconds(c.wakeIn));
    power_.handler(false);
    EXPECT_TRUE(power_.block) << "awake again, it stays awake";
    preparing_ = false;
  }();
}

TEST_F(PowerManagerTest, TheUsersHibernationOrPowerOffSetsTheRtcAlarmForTheNextSchedule) {
  manager_->Start();
  // Start also takes a shutdown delay lock, so the alarm can be written before a power-off goes
  // on.
  EXPECT_TRUE(power_.shutdownDelay);
  ASSERT_TRUE(power_.handler);
  ASSERT_TRUE(power_.shutdownHandler);

  // A sleep may be a hibernation: logind does not say.
  nearest_ = Now() + 7200;
  power_.handler(true);
  ASSERT_TRUE(power_.alarm);
  EXPECT_EQ(SecondsOf(*power_.alarm), *nearest_ - 120);
  clock_.Advance(600s);
  power_.handler(false);  // the user woke the PC
  EXPECT_EQ(SecondsOf(*power_.alarm), *nearest_ - 120) << "still right: kept";

  nearest_ = Now() + 3600;
  power_.shutdownHandler(true);
  ASSERT_TRUE(power_.alarm);
  EXPECT_EQ(SecondsOf(*power_.alarm), *nearest_ - 120);
  EXPECT_FALSE(power_.shutdownDelay) << "the power-off goes on once the alarm is set";
  power_.shutdownHandler(false);  // cancelled
  EXPECT_TRUE(power_.shutdownDelay);

  // 60 s ahead gives 60 - 120 s, a time already past, so the alarm goes to the earliest wake the
  // hardware can take.
  nearest_ = Now() + 60;  // as early as the hardware can
  power_.shutdownHandler(true);
  EXPECT_EQ(SecondsOf(*power_.alarm), Now() + PowerManager::kEarliestWakeSeconds);
  power_.shutdownHandler(false);

  nearest_ = 0;  // nothing ahead: the service's own alarm goes
  power_.shutdownHandler(true);
  EXPECT_FALSE(power_.alarm);
}

TEST_F(PowerManagerTest, AStaleRtcAlarmIsClearedWhenItsScheduleGoesAway) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> next;  // from the first schedule's start; nothing: none ahead
    bool monitor;
    std::int64_t after;  // seconds that pass first
    bool cleared;
  };
  // cleared means a single write of 0 at the next check. Moving the schedule, or an earlier one
  // appearing, changes the time the alarm was set for. With no monitor the alarm is left as it is,
  // and after 7200 s it has already rung.
  const Case cases[] = {
      {"deleted, disabled or recorded with none ahead", std::nullopt, true, 0, true},
      {"moved", 3600, true, 0, true},
      {"another one comes first", -3600, true, 0, true},
      {"unchanged", 0, true, 600, false},
      {"nobody logged on any more", 0, false, 0, false},
      {"rung: nothing left to clear", std::nullopt, true, 7200, false},
  };
  // Each case in a lambda: an ASSERT ends that case only.
  for (const Case& c : cases) [&] {
    SCOPED_TRACE(c.what);
    // Each case rebuilds the manager and empties the fake's call record, so actions and alarm
    // writes are counted from a fresh start.
    Remake();
    power_.calls.clear();
    manager_->Start();
    const std::int64_t first = Now() + 7200;
    nearest_ = first;
    manager_->SetSleepTime(1, 10);  // a recording that hibernates afterwards
    clock_.Advance(10s);
    ASSERT_EQ(power_.Actions(), std::vector<std::string>{"Hibernate"});
    ASSERT_TRUE(power_.alarm);
    ASSERT_EQ(SecondsOf(*power_.alarm), first - 120);
    // Only writes made after the alarm was set are compared.
    power_.alarmWrites.clear();

    clock_.Advance(std::chrono::seconds(c.after));
    if (!c.monitor) {
      nearest_.reset();
    } else {
      nearest_ = c.next ? first + *c.next : 0;
    }
    // One check period after the change is enough for the manager to notice it.
    clock_.Advance(PowerManager::kSleepGateCheck);
    EXPECT_EQ(power_.alarmWrites, c.cleared ? std::vector<std::int64_t>{0} : std::vector<std::int64_t>{});
  }();
  // An alarm the service did not set is never touched.
  Remake();
  manager_->Start();
  power_.alarmWrites.clear();
  nearest_ = 0;
  clock_.Advance(PowerManager::kSleepGateCheck);
  EXPECT_TRUE(power_.alarmWrites.empty());
}

TEST_F(PowerManagerTest, AnAfterRecordActionWaitsForTheRecordingsThatFollowIt) {
  // Recording A runs 30 minutes from t0 and asks for standby afterwards;
  // schedule B starts when A ends, is prepared in the minute before and
  // its program starts (or is given up) at `preparedUntil`.
  struct Case {
    const char* what;
    bool bScheduled;
    std::int64_t preparedUntil;
    bool bRecords;
    std::int32_t bAction;  // 5: none
    std::vector<std::string> actions;
    std::int64_t notBefore;  // from t0
  };
  // notBefore is the fewest seconds after t0 at which each action may run. It is 1805 for A's own
  // action, 1810 when B's preparation holds the action back until B is given up, and 3600 when B's
  // own hibernation, set at its start, replaces it.
  const Case cases[] = {
      {"nothing follows", false, 0, false, 5, {"Suspend"}, 1805},
      {"B follows without an action", true, 1800, true, 5, {}, 0},
      {"B follows and hibernates", true, 1800, true, 1, {"Hibernate"}, 3600},
      {"B starts late, its device busy at first", true, 1810, true, 5, {}, 0},
      {"B is skipped", true, 1810, false, 5, {"Suspend"}, 1810},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Remake();
    power_.timedActions.clear();
    remain_.clear();
    manager_->Start();
    const std::int64_t t0 = Now();
    nearest_ = c.bScheduled ? t0 + 1800 : 0;
    manager_->RecordingRunsUntil(t0 + 1800);
    manager_->SetSleepTime(0, 1805);
    // The clock moves second by second, so the preparing flag and the nearest start change at
    // exact seconds; preparing runs from 1740 s up to preparedUntil.
    for (std::int64_t at = 1; at <= 3900; ++at) {
      clock_.Advance(1s);
      preparing_ = c.bScheduled && at >= 1740 && at < c.preparedUntil;
      if (at == 1800) nearest_ = 0;  // B's start has passed; nothing else ahead
      if (c.bRecords && at == c.preparedUntil) {
        // B's program starts: its recording runs 1800 s and, when B has an action, that action
        // replaces A's.
        manager_->RecordingRunsUntil(Now() + 1800);
        if (c.bAction != 5) manager_->SetSleepTime(c.bAction, 1805);
      }
    }
    std::vector<std::string> actions;
    for (const auto& [action, when] : power_.timedActions) {
      actions.push_back(action);
      EXPECT_GE(when - t0, c.notBefore) << action;
    }
    EXPECT_EQ(actions, c.actions);
    // When a following recording takes over, A's action never runs, and no countdown is reported
    // for it.
    if (c.actions.empty()) {
      EXPECT_TRUE(remain_.empty()) << "no countdown either";
    }
  }
}

}  // namespace
}  // namespace TESKTV::SERVICE
