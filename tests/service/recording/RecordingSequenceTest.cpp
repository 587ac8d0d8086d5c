/*
 * Drives RecordingSequence through the preparation and start of scheduled recordings, using a
 * FakeWindow, a simulated clock and a recording launcher. It checks when the test command is
 * launched, which limit it gets and which record statuses are stored. OnActiveAP begins a
 * preparation: box control runs through the window and moves the clock. Then the window's wait
 * timer is started, and RunWaitTimer drives OnWaitTimer each second until the start; when box
 * control has overrun the start, the program is launched at once instead. OnActiveSchedule,
 * OnScheduleChanged and repeated OnActiveAP calls play the monitor's later messages: the start, a
 * change to the schedule, and schedules for the same or another device.
 */
#include "service/recording/RecordingSequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/settings/SettingsStore.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/session/FakeConsoleUserProvider.h"
#include "tests/service/monitor/MonitorTestSupport.h"
#include "tools/TestCmd/RecordingCommandLine.h"

namespace TESKTV::SERVICE {
namespace {

namespace platform = quorvane::platform;
using namespace std::chrono_literals;
using SCHEDULE::ScheduleProgram;
using SCHEDULE::testing::Local;
using SCHEDULE::testing::WallAt;

// The window side: box control takes `boxSeconds` of the clock; every
// call is recorded.
class FakeWindow final : public RecordingWindow {
 public:
  explicit FakeWindow(platform::SimulatedClock& clock) : clock_(clock) {}

  // Box control moves the clock by boxSeconds, so it decides how much time is left before the
  // start. Its result, occupiedAtBox, reports a busy device.
  bool InitializeBox(const ScheduleProgram& record) override {
    boxCalls.push_back(record.GetID());
    clock_.Advance(std::chrono::seconds(boxSeconds));
    return occupiedAtBox;
  }
  bool StoreRecord(const ScheduleProgram& record) override {
    stored.push_back(record.GetRecordStatus());
    return true;
  }
  // Each question is counted, so tests can check that the device is asked again only at the start.
  // No value means the device cannot be reached.
  std::optional<bool> IsDeviceOccupied(int) override {
    ++occupiedQuestions;
    return occupiedAtStart;
  }
  bool HasApControl() const override { return apControl; }
  void ActiveScheduleProgram(const ScheduleProgram& record) override { activated.push_back(record.GetID()); }
  void StartWaitTimer() override { waitTimer = true; }
  void KillWaitTimer() override { waitTimer = false; }
  void SetSleepTime(std::int32_t category, std::int32_t seconds) override { sleeps.push_back({category, seconds}); }
  void RecordingStarted(std::int64_t end) override { recordingEnds.push_back(end); }

  // From 60 s before the start, the default 12 s of box control leaves the 48 wait-timer ticks
  // that many tests run.
  int boxSeconds = 12;
  bool occupiedAtBox = false;
  std::optional<bool> occupiedAtStart = false;
  bool apControl = true;
  bool waitTimer = false;
  int occupiedQuestions = 0;
  std::vector<std::string> boxCalls;
  std::vector<std::int32_t> stored;
  std::vector<std::string> activated;
  std::vector<std::pair<std::int32_t, std::int32_t>> sleeps;
  std::vector<std::int64_t> recordingEnds;

 private:
  platform::SimulatedClock& clock_;
};

class RecordingSequenceTest : public ::testing::Test, private SCHEDULE::testing::BerlinTimePinned {
 protected:
  RecordingSequenceTest()
      : start_(Local(2026, 6, 1, 20, 0, 0)),
        clock_(WallAt(start_ - 50)),
        folder_(clock_),
        users_(platform::ConsoleUser{1000, "anna", "/home/anna", "S-1-22-1-1000"}) {
    // The launched program's path is built from AppPath, which is why LaunchedLines expects
    // /opt/quorvane/bin/TestCmd.
    const quorvane::SettingsStore store(platform::RegistryLocations::FromEnvironment());
    store.WriteString(platform::Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", "/opt/quorvane/bin");
    Reset();
  }

  // A fresh window, launcher and sequence.
  void Reset() {
    // The sequence is released first, because it refers to the window and launcher that are
    // replaced below.
    sequence_.reset();
    window_ = std::make_unique<FakeWindow>(clock_);
    launcher_ = std::make_unique<platform::RecordingLauncher>();
    sequence_ = std::make_unique<RecordingSequence>(*window_, clock_, folder_.log(),
                                                    platform::RegistryLocations::FromEnvironment(), users_, *launcher_);
  }

  ScheduleProgram Schedule(std::string id = "SI_news", std::int32_t timelen = 30, std::int32_t eAction = 5) {
    // A one-off schedule at start_ lasting timelen minutes, with 30 giving the 1800 s limit.
    // eAction 5 arms no after-record action.
    ScheduleProgram record = SCHEDULE::testing::MakeSchedule(std::move(id), SCHEDULE::ONCE, start_, timelen);
    record.SetRecord("/srv/rec", "", 0);
    record.SetEAction(eAction);
    return record;
  }

  std::int64_t Now() const { return SCHEDULE::testing::SecondsOf(clock_.Wall()); }

  // Runs window timer 4 second by second for `seconds`.
  void RunWaitTimer(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock_.Advance(1s);
      // OnWaitTimer runs only while the window's wait timer is set, just as a real timer fires
      // only while it is set.
      if (window_->waitTimer) sequence_->OnWaitTimer();
    }
  }

  std::vector<std::string> LaunchedLines() const {
    std::vector<std::string> lines;
    for (const auto& launched : launcher_->Launches()) {
      EXPECT_EQ(launched.request.program, "/opt/quorvane/bin/TestCmd");
      EXPECT_EQ(launched.user.name, "anna");
      // Each launch carries the whole recording command line as its single argument.
      EXPECT_EQ(launched.request.args.size(), 1u);
      lines.push_back(launched.request.args.empty() ? std::string() : launched.request.args[0]);
    }
    return lines;
  }

  std::int64_t LaunchedLimit() const {
    const auto lines = LaunchedLines();
    if (lines.empty()) return -1;
    // The limit is parsed back from the last launch's command line. -1 means there was no launch,
    // or the line does not parse.
    auto parsed = quorvane::tools::testcmd::ParseRecordingCommandLine({"TestCmd", lines.back()});
    return parsed ? parsed->limitSeconds : -1;
  }

  const std::int64_t start_;
  platform::SimulatedClock clock_;
  SCHEDULE::testing::ServiceFolder folder_;
  platform::FakeConsoleUserProvider users_;
  std::unique_ptr<platform::RecordingLauncher> launcher_;
  std::unique_ptr<FakeWindow> window_;
  std::unique_ptr<RecordingSequence> sequence_;
};

TEST_F(RecordingSequenceTest, BoxControlTimeDecidesTheLimitAndTheStart) {
  struct Case {
    int boxSeconds;
    std::int64_t limit;
    bool waits;
  };
  // The preparation begins 50 s before the start: box control that ends
  // before the start waits for it, one that overruns it starts at once and
  // records until the schedule ends.
  for (const Case c : {Case{70, 1800 - 20, false}, Case{56, 1800 - 6, false}, Case{50, 1800, false},
                       Case{49, 1800, true}, Case{12, 1800, true}}) {
    SCOPED_TRACE(c.boxSeconds);
    Reset();
    clock_.SetWall(WallAt(start_ - 50));
    window_->boxSeconds = c.boxSeconds;
    const std::int64_t t0 = Now();
    sequence_->OnActiveAP(Schedule());

    EXPECT_EQ(sequence_->LimitSeconds(), c.limit);
    EXPECT_EQ(window_->waitTimer, c.waits);
    if (!c.waits) {
      EXPECT_EQ(LaunchedLimit(), c.limit);
      continue;
    }
    // At the schedule's start, not before.
    EXPECT_EQ(sequence_->RecordStartTime(), start_);
    EXPECT_TRUE(launcher_->Launches().empty());
    // The wait timer runs 50 - boxSeconds - 1 ticks without a launch; the next tick lands on the
    // start.
    RunWaitTimer(static_cast<int>(start_ - t0) - c.boxSeconds - 1);
    EXPECT_TRUE(launcher_->Launches().empty());
    RunWaitTimer(1);
    EXPECT_EQ(Now(), start_);
    EXPECT_EQ(LaunchedLimit(), c.limit);
    EXPECT_FALSE(window_->waitTimer);
  }
}

TEST_F(RecordingSequenceTest, APreparationMarksTheScheduleStartedAndIgnoresRepeats) {
  sequence_->OnActiveAP(Schedule());
  sequence_->OnActiveAP(Schedule());
  EXPECT_EQ(window_->boxCalls.size(), 1u);
  // Status 1 is stored once for the preparation; the repeated OnActiveAP calls box control again
  // no more than it stores.
  EXPECT_EQ(window_->stored, std::vector<std::int32_t>{1});
  EXPECT_TRUE(sequence_->Preparing());
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][WindowProc] InitializeBox: 1 12 0 0"));
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][WindowProc] TimeSpan: 12"));
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][WindowProc] TESK_ACTIVE_AP:  " + sequence_->CommandLine()));

  RunWaitTimer(48);
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][StartToRec]"));
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][WindowProc] Test AP: /opt/quorvane/bin/TestCmd"));
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][OnTimer] Wait for Rec"));

  ScheduleProgram started = Schedule();
  started.SetRecordStatus(1);
  // The start with status 1 activates the schedule once and reports start + 1800 as the
  // recording's end. The launch already made by the wait timer is not repeated.
  sequence_->OnActiveSchedule(started);
  sequence_->OnActiveSchedule(started);  // the monitor's repeat
  EXPECT_FALSE(sequence_->Preparing());
  EXPECT_EQ(window_->activated, std::vector<std::string>{"SI_news"});
  EXPECT_EQ(launcher_->Launches().size(), 1u);
  EXPECT_EQ(window_->recordingEnds, std::vector<std::int64_t>{start_ + 1800});
}

TEST_F(RecordingSequenceTest, AnOccupiedDeviceIsAskedAgainAtTheStart) {
  struct Case {
    std::optional<bool> occupiedAtStart;
    std::vector<std::int32_t> stored;
    std::size_t launches;
    std::size_t activated;
    bool flagsAfter;
  };
  // An occupied device at box control means no wait timer and no launch; the start asks once more.
  // Still occupied stores status 2. Free launches and activates. Unreachable leaves both the
  // occupied and the preparing flag set.
  const Case cases[] = {
      {true, {1, 2}, 0, 0, false},  // still occupied: skipped, no event
      {false, {1}, 1, 1, false},    // free now: recorded at the start
      {std::nullopt, {1}, 0, 0, true},  // the device cannot be reached: nothing changes
  };
  for (const Case& c : cases) {
    Reset();
    window_->occupiedAtBox = true;
    window_->occupiedAtStart = c.occupiedAtStart;
    sequence_->OnActiveAP(Schedule());
    EXPECT_FALSE(window_->waitTimer);
    EXPECT_TRUE(launcher_->Launches().empty());
    sequence_->OnActiveSchedule(Schedule());
    EXPECT_EQ(window_->occupiedQuestions, 1);
    EXPECT_EQ(window_->stored, c.stored);
    EXPECT_EQ(launcher_->Launches().size(), c.launches);
    EXPECT_EQ(window_->activated.size(), c.activated);
    EXPECT_EQ(sequence_->DeviceOccupied(), c.flagsAfter);
    EXPECT_EQ(sequence_->Preparing(), c.flagsAfter);
  }
}

TEST_F(RecordingSequenceTest, ASkippedScheduleIsNeverActivated) {
  ScheduleProgram skipped = Schedule();
  skipped.SetRecordStatus(2);
  // Status 2 is logged as an event but never activated.
  sequence_->OnActiveSchedule(skipped);
  EXPECT_TRUE(window_->activated.empty());
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][WindowProc] TESK_ACTIVE_SCHEDULE: event"));
}

TEST_F(RecordingSequenceTest, TheWakeUpRecordRecordsOneMinuteWithoutAnEvent) {
  // A one-minute record with the wake-up action launches with a 60 s limit, is not activated, and
  // arms no after-record action.
  ScheduleProgram wakeUp = Schedule(std::string(SCHEDULE::kWakeUpOnlyId), 1);
  wakeUp.SetAction(SCHEDULE::kWakeUpAction);
  sequence_->OnActiveAP(wakeUp);
  RunWaitTimer(48);
  sequence_->OnActiveSchedule(wakeUp);
  EXPECT_EQ(window_->boxCalls, std::vector<std::string>{std::string(SCHEDULE::kWakeUpOnlyId)});
  EXPECT_EQ(LaunchedLimit(), 60);
  EXPECT_TRUE(window_->activated.empty());
  EXPECT_TRUE(window_->sleeps.empty());
}

TEST_F(RecordingSequenceTest, TheAfterRecordActionFollowsEAction) {
  using Sleeps = std::vector<std::pair<std::int32_t, std::int32_t>>;
  // 60 s of box control from start - 50 ends 10 s into the schedule, so it records at once.
  // eAction 0 and 1 arm that same category 30 minutes plus 5 s ahead, and 3 arms it 30 minutes
  // plus 30 s ahead. 2, 4 and 5 arm nothing.
  const std::pair<std::int32_t, Sleeps> cases[] = {
      {0, {{0, 30 * 60 + 5}}}, {1, {{1, 30 * 60 + 5}}}, {3, {{3, 30 * 60 + 30}}},
      {2, {}},                 {4, {}},                 {5, {}},
  };
  for (const auto& [eAction, sleeps] : cases) {
    SCOPED_TRACE(eAction);
    Reset();
    window_->boxSeconds = 60;
    sequence_->OnActiveAP(Schedule("SI_news", 30, eAction));
    EXPECT_EQ(window_->sleeps, sleeps);
  }
}

TEST_F(RecordingSequenceTest, NobodyAtTheConsoleStartsNothingButTheActionIsArmed) {
  // With no console user nothing is launched, yet the after-record action is still armed. A direct
  // LaunchInConsoleSession call reports false as well.
  users_.Set(std::nullopt);
  window_->boxSeconds = 60;
  sequence_->OnActiveAP(Schedule("SI_news", 30, 0));
  EXPECT_TRUE(launcher_->Launches().empty());
  EXPECT_EQ(window_->sleeps.size(), 1u);
  EXPECT_FALSE(sequence_->LaunchInConsoleSession("", false, "x"));
}

TEST_F(RecordingSequenceTest, APreparationThatWillNotStartLetsTheNextScheduleRecord) {
  struct Case {
    const char* what;
    bool occupiedAtBox;
    std::optional<bool> occupiedAtStart;
    std::optional<std::int32_t> statusAtStart;  // nothing: no TESK_ACTIVE_SCHEDULE comes
    std::size_t launchedBeforeNext;
  };
  // launchedBeforeNext counts launches before the next schedule is prepared; only the case whose
  // program started has one. In every case the next schedule must still be prepared and launched.
  const Case cases[] = {
      {"marked skipped before its start", true, false, 2, 0},
      {"capture device unreachable at its start", true, std::nullopt, 1, 0},
      {"deleted, disabled or moved before its start was decided", true, false, std::nullopt, 0},
      {"deleted, disabled or moved after its program started", false, false, std::nullopt, 1},
  };
  // Each case in a lambda: an ASSERT ends that case only.
  for (const Case& c : cases) [&] {
    SCOPED_TRACE(c.what);
    Reset();
    // From start - 60, 12 s of box control and 48 ticks reach the start exactly.
    clock_.SetWall(WallAt(start_ - 60));
    window_->occupiedAtBox = c.occupiedAtBox;
    window_->occupiedAtStart = c.occupiedAtStart;
    // A minute long: a recording that started is over when the next is prepared.
    sequence_->OnActiveAP(Schedule("SI_news", 1));
    RunWaitTimer(48);
    ASSERT_EQ(Now(), start_);
    if (c.statusAtStart) {
      ScheduleProgram atStart = Schedule("SI_news", 1);
      atStart.SetRecordStatus(*c.statusAtStart);
      sequence_->OnActiveSchedule(atStart);
    }
    EXPECT_EQ(launcher_->Launches().size(), c.launchedBeforeNext);

    // The next schedule, two minutes later, is prepared a minute before it.
    clock_.Advance(60s);
    window_->occupiedAtBox = false;
    ScheduleProgram next = Schedule("SI_next");
    // At start + 120: prepared at start + 60, its 12 s of box control and 48 ticks reach its
    // start.
    next.SetSchedule(SCHEDULE::ONCE, start_ + 120, 30);
    sequence_->OnActiveAP(next);
    EXPECT_EQ(window_->boxCalls, (std::vector<std::string>{"SI_news", "SI_next"}));
    RunWaitTimer(48);
    const std::vector<std::string> lines = LaunchedLines();
    ASSERT_EQ(lines.size(), c.launchedBeforeNext + 1);
    EXPECT_NE(lines.back().find("SI_next.ts"), std::string::npos) << lines.back();
  }();
}

TEST_F(RecordingSequenceTest, AScheduleDeletedDisabledMovedOrSkippedInItsLastMinuteIsNotRecorded) {
  struct Case {
    const char* what;
    std::function<std::optional<ScheduleProgram>(ScheduleProgram)> change;  // nothing: deleted
    bool recorded;
  };
  // A change in the last minute before the start ends the preparation and stops its wait timer.
  // The one exception is the schedule still marked started (status 1), as the preparation stored
  // it.
  const Case cases[] = {
      {"deleted", [](ScheduleProgram) -> std::optional<ScheduleProgram> { return std::nullopt; }, false},
      {"disabled",
       [](ScheduleProgram record) -> std::optional<ScheduleProgram> {
         record.SetEnable(0);
         return record;
       },
       false},
      {"moved an hour later",
       [this](ScheduleProgram record) -> std::optional<ScheduleProgram> {
         record.SetSchedule(SCHEDULE::ONCE, start_ + 3600, 30);
         return record;
       },
       false},
      {"marked skipped",
       [](ScheduleProgram record) -> std::optional<ScheduleProgram> {
         record.SetRecordStatus(2);
         return record;
       },
       false},
      {"marked started (by the preparation itself)",
       [](ScheduleProgram record) -> std::optional<ScheduleProgram> {
         record.SetRecordStatus(1);
         return record;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    clock_.SetWall(WallAt(start_ - 50));
    sequence_->OnActiveAP(Schedule());
    ASSERT_TRUE(window_->waitTimer);
    RunWaitTimer(10);
    const std::optional<ScheduleProgram> current = c.change(Schedule());
    // nullptr passes a deleted schedule.
    sequence_->OnScheduleChanged(current ? &*current : nullptr);
    EXPECT_EQ(sequence_->Preparing(), c.recorded);
    EXPECT_EQ(window_->waitTimer, c.recorded);
    RunWaitTimer(60);
    EXPECT_EQ(launcher_->Launches().size(), c.recorded ? 1u : 0u);
  }
}

TEST_F(RecordingSequenceTest, APreparationThatOverrunsTheStartRecordsAtOnceUntilTheScheduleEnds) {
  // Prepared only a second before its start; box control takes 12 s.
  clock_.SetWall(WallAt(start_ - 1));
  sequence_->OnActiveAP(Schedule());
  EXPECT_FALSE(window_->waitTimer);
  EXPECT_EQ(Now(), start_ + 11);
  EXPECT_EQ(LaunchedLimit(), 1800 - 11);
  EXPECT_EQ(window_->recordingEnds, std::vector<std::int64_t>{start_ + 1800});
}

TEST_F(RecordingSequenceTest, AnotherScheduleDueWhileTheBoxIsPreparedIsReportedSkipped) {
  clock_.SetWall(WallAt(start_ - 60));
  // With no box control time, the other schedule's message arrives while SI_news is still being
  // prepared. SI_other, on a second device, is stored once with status 2, and no repeat calls box
  // control again.
  window_->boxSeconds = 0;  // the message of the other comes while the first is prepared
  sequence_->OnActiveAP(Schedule("SI_news"));
  ScheduleProgram other = Schedule("SI_other");
  other.SetDevice("Second Box", 1, 1);
  sequence_->OnActiveAP(Schedule("SI_news"));  // the monitor's repeat
  sequence_->OnActiveAP(other);
  sequence_->OnActiveAP(other);
  EXPECT_EQ(window_->boxCalls, std::vector<std::string>{"SI_news"});
  EXPECT_EQ(window_->stored, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(RecordingSequenceTest, AScheduleDueWhileTheBoxRecordsIsReportedSkipped) {
  clock_.SetWall(WallAt(start_ - 60));
  sequence_->OnActiveAP(Schedule("SI_news", 30));
  RunWaitTimer(48);
  ASSERT_EQ(launcher_->Launches().size(), 1u);
  // Another device's schedule ten minutes into the recording: tuning the one
  // box would change the channel being recorded.
  clock_.Advance(600s);
  ScheduleProgram other = Schedule("SI_other");
  other.SetDevice("Second Box", 1, 1);
  window_->stored.clear();
  sequence_->OnActiveAP(other);
  EXPECT_EQ(window_->boxCalls, std::vector<std::string>{"SI_news"});
  EXPECT_EQ(window_->stored, std::vector<std::int32_t>{2});
  EXPECT_FALSE(sequence_->Preparing());
  EXPECT_TRUE(folder_.Logged("[Wakeward][CScheduleWnd][WindowProc] TESK_ACTIVE_AP: SI_other skipped (the box records)"));
  // The monitor's repeat is not reported again.
  sequence_->OnActiveAP(other);
  EXPECT_EQ(window_->stored, std::vector<std::int32_t>{2});
}

}  // namespace
}  // namespace TESKTV::SERVICE
