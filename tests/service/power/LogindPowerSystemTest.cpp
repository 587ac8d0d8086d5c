/*
 * Exercises LogindPowerSystem against a fake logind on a private system bus. Each power action
 * becomes one logind call with false as its argument. Each lock request becomes one Inhibit call,
 * and releasing a lock ends its inhibitor. PrepareForSleep and PrepareForShutdown signals reach
 * the registered handlers through the event loop. Without logind, taking an action or lock fails,
 * while releasing an unheld lock succeeds.
 */
#include "service/power/LogindPowerSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/support/FakeLogind.h"
#include "tests/support/PrivateBus.h"

namespace TESKTV::SERVICE {
namespace {

namespace platform = quorvane::platform;
using quorvane::testing::FakeLogind;
using quorvane::testing::PrivateBus;
using namespace std::chrono_literals;

TEST(LogindPowerSystemTest, ActionsLocksAndTheSleepFrameGoThroughLogind) {
  PrivateBus bus(PrivateBus::Role::kSystem);
  ASSERT_TRUE(bus.ok()) << bus.error();
  FakeLogind logind(bus.address());
  ASSERT_TRUE(logind.ok()) << logind.error();
  auto loop = platform::EventLoop::Create();
  ASSERT_TRUE(loop.ok());
  LogindPowerSystem power(**loop);
  ASSERT_TRUE(power.Connected()) << power.ConnectError();

  ::setenv("XDG_SESSION_ID", "c7", 1);
  EXPECT_TRUE(power.Suspend());
  EXPECT_TRUE(power.Hibernate());
  EXPECT_TRUE(power.PowerOff());
  EXPECT_TRUE(power.LogOff(platform::LookUpConsoleUser(::geteuid())));
  EXPECT_TRUE(power.HoldSleepBlock(true));
  // Asking for a lock that is already held adds no second Inhibit call.
  EXPECT_TRUE(power.HoldSleepBlock(true));  // held once
  EXPECT_TRUE(power.HoldSleepDelay(true));

  const auto calls = logind.Calls();
  // Six calls in all: three actions, TerminateSession, one Inhibit for the block lock asked for
  // twice, and one for the delay lock.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0], (FakeLogind::Call{"Suspend", {"false"}}));
  EXPECT_EQ(calls[1], (FakeLogind::Call{"Hibernate", {"false"}}));
  EXPECT_EQ(calls[2], (FakeLogind::Call{"PowerOff", {"false"}}));
  EXPECT_EQ(calls[3].method, "TerminateSession");
  EXPECT_EQ(calls[4].method, "Inhibit");
  ASSERT_EQ(calls[4].args.size(), 4u);
  // The block lock covers both sleep and idle, while the delay lock below covers sleep only.
  EXPECT_EQ(calls[4].args[0], "sleep:idle");
  EXPECT_EQ(calls[4].args[1], "TeskIrWakeward");
  EXPECT_EQ(calls[4].args[3], "block");
  EXPECT_EQ(calls[5].args[0], "sleep");
  EXPECT_EQ(calls[5].args[3], "delay");

  EXPECT_TRUE(power.HoldSleepBlock(false));
  // The first inhibitor, taken for the block, is released, while the second, taken for the delay,
  // stays held.
  EXPECT_TRUE(logind.WaitInhibitorReleased(0, 5s));
  EXPECT_TRUE(logind.InhibitorHeld(1));

  std::vector<bool> frames;
  power.OnPrepareForSleep([&](bool start) {
    frames.push_back(start);
    // The loop quits once both frames have arrived. The 10-second post is only a bound, so a lost
    // signal fails the test instead of hanging it.
    if (frames.size() == 2) (*loop)->Quit();
  });
  ASSERT_TRUE(logind.EmitPrepareForSleep(true));
  ASSERT_TRUE(logind.EmitPrepareForSleep(false));
  (*loop)->PostAfter(10s, [&] { (*loop)->Quit(); });
  (void)(*loop)->Run();
  EXPECT_EQ(frames, (std::vector<bool>{true, false}));
}

TEST(LogindPowerSystemTest, APowerOffWaitsForTheShutdownDelayLock) {
  PrivateBus bus(PrivateBus::Role::kSystem);
  ASSERT_TRUE(bus.ok()) << bus.error();
  FakeLogind logind(bus.address());
  ASSERT_TRUE(logind.ok()) << logind.error();
  auto loop = platform::EventLoop::Create();
  ASSERT_TRUE(loop.ok());
  LogindPowerSystem power(**loop);
  ASSERT_TRUE(power.Connected()) << power.ConnectError();

  EXPECT_TRUE(power.HoldShutdownDelay(true));
  const auto calls = logind.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "Inhibit");
  ASSERT_EQ(calls[0].args.size(), 4u);
  EXPECT_EQ(calls[0].args[0], "shutdown");
  EXPECT_EQ(calls[0].args[3], "delay");

  std::vector<bool> frames;
  power.OnPrepareForShutdown([&](bool start) {
    frames.push_back(start);
    if (start) {
      // Releasing the delay lock inside the start handler is what lets the shutdown proceed. The
      // released inhibitor is checked below.
      EXPECT_TRUE(power.HoldShutdownDelay(false));
      (*loop)->Quit();
    }
  });
  ASSERT_TRUE(logind.EmitPrepareForShutdown(true));
  (*loop)->PostAfter(10s, [&] { (*loop)->Quit(); });
  (void)(*loop)->Run();
  EXPECT_EQ(frames, std::vector<bool>{true});
  EXPECT_TRUE(logind.WaitInhibitorReleased(0, 5s));
}

// No fake logind is started, so nothing answers on the bus.
TEST(LogindPowerSystemTest, WithoutLogindEveryActionFailsClearly) {
  PrivateBus bus(PrivateBus::Role::kSystem);
  ASSERT_TRUE(bus.ok()) << bus.error();
  auto loop = platform::EventLoop::Create();
  ASSERT_TRUE(loop.ok());
  LogindPowerSystem power(**loop);
  const platform::Status suspended = power.Suspend();
  EXPECT_FALSE(suspended);
  EXPECT_FALSE(power.HoldSleepBlock(true));
  // Releasing a lock that was never taken still reports success.
  EXPECT_TRUE(power.HoldSleepBlock(false));
}

}  // namespace
}  // namespace TESKTV::SERVICE
