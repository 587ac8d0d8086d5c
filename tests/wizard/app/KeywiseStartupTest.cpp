// The start of Keywise: the launch request of the command line and the
// one-instance check that hands a request to the running instance's tray
// window.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "interface/windows/ProgramWindows.h"
#include "platform/clock/ClockThread.h"
#include "platform/clock/SimulatedClock.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"
#include "tests/wizard/app/RecordingWindow.h"
#include "wizard/app/KeywiseStartup.h"
#include "wizard/tray/TrayMessages.h"

namespace quorvane::wizard {
namespace {

// Only the exact whole command line counts as a request. A change of case, surrounding spaces, an
// extra word, a leading slash or a suffix all give no request.
TEST(KeywiseStartupTest, OnlyTheWholeCommandLineMceOrTeskIsALaunchRequest) {
  const struct {
    const char* line;
    std::optional<LaunchMode> request;
  } cases[] = {
      {"mce", LaunchMode::kMediaCenter},
      {"tesk", LaunchMode::kNormal},
      {"", std::nullopt},
      {"TESK", std::nullopt},
      {"Mce", std::nullopt},
      {"tesk ", std::nullopt},
      {" mce", std::nullopt},
      {"tesk mce", std::nullopt},
      {"/tesk", std::nullopt},
      {"teskx", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LaunchRequestOf(c.line), c.request) << '"' << c.line << '"';
  // These are the wParam values the tray reads from WM_START_WIZARD: 1 selects media-center mode
  // and 0 selects the normal mode.
  EXPECT_EQ(StartWizardWParam(LaunchMode::kMediaCenter), 1u);
  EXPECT_EQ(StartWizardWParam(LaunchMode::kNormal), 0u);
}

// QUORVANE_LOCK_DIR points the instance mutex at a subfolder of the temporary folder. TearDown
// unsets it so that later tests are not affected.
class KeywiseInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    ::setenv("QUORVANE_LOCK_DIR", folder_.File("locks").c_str(), 1);
  }
  void TearDown() override { ::unsetenv("QUORVANE_LOCK_DIR"); }

  // Claims on a thread of its own, so that the 100 ms wait runs on the
  // simulated clock: the claim may only end once that much time has passed.
  KeywiseClaim ClaimWaiting(std::optional<LaunchMode> request, bool expectWait) {
    KeywiseClaim result;
    std::atomic<bool> done = false;
    // The claim runs on a thread of the simulated clock. When expectWait is set, the test waits
    // for one blocked waiter, advances 99 ms and checks that the claim has not ended, then adds
    // the last 1 ms.
    platform::ClockThread second(clock_, [&] {
      result = ClaimKeywiseInstance(request, clock_);
      done = true;
    });
    if (expectWait) {
      EXPECT_TRUE(clock_.WaitForWaiters(1));
      clock_.Advance(std::chrono::milliseconds(99));
      EXPECT_FALSE(done);
      clock_.Advance(std::chrono::milliseconds(1));
    }
    // Join must come before returning, because the thread captures result and done by reference.
    second.Join();
    return result;
  }

  testing::TempDir folder_;
  bool located_ = (testing::UseLocationsIn(folder_.path()), true);
  testing::PrivateBus bus_;
  platform::SimulatedClock clock_;
};

TEST_F(KeywiseInstanceTest, TheFirstStartRunsAndHoldsTheMutex) {
  KeywiseClaim first = ClaimKeywiseInstance(LaunchMode::kNormal, clock_);
  EXPECT_TRUE(first.runs);
  ASSERT_TRUE(first.instance.has_value());
  // The first claim runs and holds the mutex as the first instance.
  EXPECT_TRUE(first.instance->IsFirst());
}

TEST_F(KeywiseInstanceTest, ASecondStartHandsItsRequestToTheRunningTrayAndEnds) {
  const struct {
    std::optional<LaunchMode> request;
    std::optional<std::uint64_t> wParam;  // of the WM_START_WIZARD posted; none: nothing posted
  } cases[] = {
      {LaunchMode::kNormal, 0},
      {LaunchMode::kMediaCenter, 1},
      {std::nullopt, std::nullopt},
  };
  KeywiseClaim first = ClaimKeywiseInstance(std::nullopt, clock_);
  ASSERT_TRUE(first.runs);
  testing::RecordingWindow tray(windows::kLearningTrayClass, windows::kLearningTrayTitle);
  ASSERT_TRUE(tray.ok());
  for (const auto& c : cases) {
    tray.received.clear();
    // Each second claim waits its 100 ms, then ends without running and without an instance.
    KeywiseClaim second = ClaimWaiting(c.request, true);
    EXPECT_FALSE(second.runs);
    EXPECT_FALSE(second.instance.has_value());
    // A request reaches the tray as one WM_START_WIZARD with the mode's wParam. No request posts
    // nothing, which the Drain count below also checks.
    if (c.wParam) {
      const auto& received = tray.WaitFor(1);
      ASSERT_EQ(received.size(), 1u);
      EXPECT_EQ(received[0].message, WM_START_WIZARD);
      EXPECT_EQ(received[0].wParam, *c.wParam);
    }
    EXPECT_EQ(tray.Drain().size(), c.wParam ? 1u : 0u);
  }
}

TEST_F(KeywiseInstanceTest, WithoutAnAnsweringTrayASecondStartRunsAsTheFirst) {
  KeywiseClaim first = ClaimKeywiseInstance(std::nullopt, clock_);
  ASSERT_TRUE(first.runs);
  // A window of the class with another title is not the tray window.
  testing::RecordingWindow impostor(windows::kLearningTrayClass, "Something else");
  ASSERT_TRUE(impostor.ok());
  // With no matching tray window the claim returns without the 100 ms wait. It runs and holds an
  // instance that is not the first.
  KeywiseClaim second = ClaimWaiting(LaunchMode::kNormal, false);
  EXPECT_TRUE(second.runs);
  ASSERT_TRUE(second.instance.has_value());
  EXPECT_FALSE(second.instance->IsFirst());
  EXPECT_TRUE(impostor.Drain().empty());
}

TEST_F(KeywiseInstanceTest, AMutexThatCannotBeMadeStillLetsTheRunningTrayTakeTheRequest) {
  // The lock folder is a file: no mutex can be made there.
  std::ofstream(folder_.File("locks")) << "not a folder";
  // The mutex cannot be made, so the claim runs without an instance.
  KeywiseClaim alone = ClaimKeywiseInstance(LaunchMode::kNormal, clock_);
  EXPECT_TRUE(alone.runs);
  EXPECT_FALSE(alone.instance.has_value());

  testing::RecordingWindow tray(windows::kLearningTrayClass, windows::kLearningTrayTitle);
  ASSERT_TRUE(tray.ok());
  // A later start still finds the tray, waits the same 100 ms, and hands over the media-center
  // request with wParam 1.
  KeywiseClaim second = ClaimWaiting(LaunchMode::kMediaCenter, true);
  EXPECT_FALSE(second.runs);
  const auto& received = tray.WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].wParam, 1u);
}

}  // namespace
}  // namespace quorvane::wizard
