// The list window's start-up look at the learning wizard, on a simulated
// clock: the retries run on the loop, 200 ms apart.

#include "scheduler/list/LearningStatusCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/settings/DeviceRegistry.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/loop/EventLoop.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/TempDir.h"

namespace quorvane::scheduler {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kSchedulerUserKey = "SOFTWARE\\Quorvane\\Velmora Scheduler";

struct RecordingStarter final : platform::ProgramStarter {
  platform::Status Start(const std::string& path, const std::vector<std::string>& arguments) override {
    started.push_back(path);
    EXPECT_TRUE(arguments.empty());
    return platform::Status::Ok();
  }
  std::vector<std::string> started;
};

class LearningStatusCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loop = platform::EventLoop::Create(clock_);
    ASSERT_TRUE(loop.ok()) << loop.error().message;
    loop_ = std::move(*loop);
  }

  LearningStatusCheck::WizardTray Tray() {
    return {[this] { return trayExists_; },
            [this] {
              ++tries_;
              if (tries_ >= trayAppearsAtTry_) trayExists_ = true;
              return trayExists_;
            }};
  }

  // Runs the loop until the check has ended, moving simulated time.
  int RunToEnd(LearningStatusCheck& check) {
    int advanced = 0;
    while (!check.done() && advanced < 100) {
      clock_.Advance(100ms);
      loop_->RunUntilIdle();
      ++advanced;
    }
    return advanced * 100;
  }

  std::optional<std::uint32_t> Checked() const {
    return store_.ReadDword(Hive::CurrentUser, kSchedulerUserKey, "CheckDeviceConfig");
  }

  testing::TempDir folder_;
  // Before the store, which reads the locations when it is made.
  bool located_ = (testing::UseLocationsIn(folder_.path()), true);
  platform::SimulatedClock clock_;
  std::unique_ptr<platform::EventLoop> loop_;
  SettingsStore store_;
  RecordingStarter starter_;
  bool trayExists_ = false;
  int tries_ = 0;
  int trayAppearsAtTry_ = 1000;
};

TEST_F(LearningStatusCheckTest, StartsTheWizardAndAsksItOnceWhenNoDeviceIsTaught) {
  ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, kQuorvaneKeyPath, "AppPath", "/opt/quorvane/bin"));
  trayAppearsAtTry_ = 3;
  LearningStatusCheck check(store_, starter_, *loop_, Tray());
  check.CheckIrLearningStatus();
  EXPECT_EQ(starter_.started, std::vector<std::string>{"/opt/quorvane/bin/Keywise"});
  RunToEnd(check);
  EXPECT_TRUE(check.done());
  EXPECT_EQ(tries_, 3);
  EXPECT_EQ(Checked(), 1u);

  // Once asked, never again; a running tray is not started twice.
  tries_ = 0;
  LearningStatusCheck again(store_, starter_, *loop_, Tray());
  again.CheckIrLearningStatus();
  EXPECT_TRUE(again.done());
  EXPECT_EQ(tries_, 0);
  EXPECT_EQ(starter_.started.size(), 1u);
}

TEST_F(LearningStatusCheckTest, GivesUpAfterTenTriesAndStillRemembers) {
  ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, kQuorvaneKeyPath, "AppPath", "/opt/quorvane/bin"));
  LearningStatusCheck check(store_, starter_, *loop_, Tray());
  check.CheckIrLearningStatus();
  const int waited = RunToEnd(check);
  EXPECT_EQ(tries_, 10);
  EXPECT_GE(waited, 1800);  // nine pauses of 200 ms
  EXPECT_EQ(Checked(), 1u);
}

TEST_F(LearningStatusCheckTest, NothingToAskWithADeviceOrWithoutTheWizard) {
  // Without AppPath the wizard cannot be started and nothing else happens.
  LearningStatusCheck noPath(store_, starter_, *loop_, Tray());
  noPath.CheckIrLearningStatus();
  EXPECT_TRUE(noPath.done());
  EXPECT_TRUE(starter_.started.empty());
  EXPECT_FALSE(Checked());

  trayExists_ = true;
  ASSERT_TRUE(store_.WriteDword(Hive::CurrentUser, kDeviceKeyPath, "Count", 1));
  LearningStatusCheck taught(store_, starter_, *loop_, Tray());
  taught.CheckIrLearningStatus();
  EXPECT_TRUE(taught.done());
  EXPECT_EQ(tries_, 0);
  EXPECT_FALSE(Checked());

  // A device key with Count 0 counts as none.
  ASSERT_TRUE(store_.WriteDword(Hive::CurrentUser, kDeviceKeyPath, "Count", 0));
  LearningStatusCheck empty(store_, starter_, *loop_, Tray());
  empty.CheckIrLearningStatus();
  EXPECT_EQ(tries_, 1);
  EXPECT_EQ(Checked(), 1u);
}

}  // namespace
}  // namespace quorvane::scheduler
