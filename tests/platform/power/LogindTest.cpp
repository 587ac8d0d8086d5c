// The logind client against a fake logind on a private system bus.

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/loop/EventLoop.h"
#include "platform/power/Logind.h"
#include "tests/support/FakeLogind.h"
#include "tests/support/PrivateBus.h"

namespace quorvane::platform {
namespace {

using namespace std::chrono_literals;
using Call = testing::FakeLogind::Call;

// The fields build the private system bus and then the fake logind on its address before SetUp
// runs. SetUp checks both and only then connects the client.
class LogindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok()) << bus.error();
    ASSERT_TRUE(logind.ok()) << logind.error();
    auto connected = Logind::Connect();  // finds the private bus through DBUS_SYSTEM_BUS_ADDRESS
    ASSERT_TRUE(connected) << connected.error().message;
    client = std::move(*connected);
  }

  // Processes the client's connection until `done` or 5 s have passed.
  bool PumpUntil(const std::function<bool()>& done) {
    // The deadline uses steady_clock, so changes to the wall clock cannot stretch or cut the 5 s.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    // Each round processes pending traffic, checks `done`, and then polls the client's descriptor
    // for the events it asks for. It returns false as soon as Process fails or the deadline
    // passes.
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      if (!client->Process()) return false;
      if (done()) return true;
      // The poll result is not examined; the next round's Process picks up whatever arrived.
      pollfd p{client->Fd(), client->Events(), 0};
      // The client's own timeout is capped at 100 ms. For example, a 2 s timeout waits 100 ms, a
      // 30 ms timeout waits 30 ms, and no timeout waits 100 ms.
      const auto timeout = client->Timeout();
      ::poll(&p, 1, timeout ? static_cast<int>(std::min<std::chrono::milliseconds>(*timeout, 100ms).count()) : 100);
    }
    return true;
  }

  // bus must be declared before logind, because logind's initializer reads bus.address().
  testing::PrivateBus bus{testing::PrivateBus::Role::kSystem};
  testing::FakeLogind logind{bus.address()};
  std::unique_ptr<Logind> client;
};

// The fake records each method with its arguments as strings. Suspend and PowerOff send "false",
// and Hibernate(true) sends "true". An empty session id fails on the client side, so the recorded
// count stays at 4.
TEST_F(LogindTest, PowerActionsAndLogOffReachLogindWithTheirArguments) {
  ASSERT_TRUE(client->Suspend());
  ASSERT_TRUE(client->Hibernate(true));
  ASSERT_TRUE(client->PowerOff());
  ASSERT_TRUE(client->TerminateSession("c2"));
  EXPECT_EQ(logind.Calls(), (std::vector<Call>{{"Suspend", {"false"}},
                                               {"Hibernate", {"true"}},
                                               {"PowerOff", {"false"}},
                                               {"TerminateSession", {"c2"}}}));
  EXPECT_FALSE(client->TerminateSession(""));
  EXPECT_EQ(logind.Calls().size(), 4u) << "an empty session is not sent";
}

// FailNext arms a failure for the next call of one method only. The client turns the refusal into
// "logind <method>: <error name>: <message>".
TEST_F(LogindTest, RefusalsComeBackAsErrorsWithTheirName) {
  logind.FailNext("Suspend", "org.freedesktop.login1.OperationInProgress",
                  "There's already a shutdown or sleep operation in progress");
  const Status refused = client->Suspend();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "logind Suspend: org.freedesktop.login1.OperationInProgress: There's already a shutdown or sleep "
            "operation in progress");
  EXPECT_TRUE(client->Suspend()) << "only the next call fails";

  logind.FailNext("Inhibit", "org.freedesktop.DBus.Error.AccessDenied", "Permission denied");
  auto lock = client->Inhibit(kInhibitSleep, "TeskIrWakeward", "recording", InhibitMode::kBlock);
  ASSERT_FALSE(lock);
  EXPECT_NE(lock.error().message.find("logind Inhibit: org.freedesktop.DBus.Error.AccessDenied"), std::string::npos)
      << lock.error().message;
}

// The fake numbers inhibitors 0 and 1 in the order of the Inhibit calls. kInhibitSleepAndIdle goes
// out as "sleep:idle".
TEST_F(LogindTest, InhibitorLockLastsAsLongAsItsObject) {
  auto block = client->Inhibit(kInhibitSleepAndIdle, "TeskIrWakeward", "A recording is due", InhibitMode::kBlock);
  ASSERT_TRUE(block) << block.error().message;
  auto delay = client->Inhibit(kInhibitSleep, "TeskIrWakeward", "Arming the wake-up", InhibitMode::kDelay);
  ASSERT_TRUE(delay) << delay.error().message;
  EXPECT_EQ(logind.Calls(),
            (std::vector<Call>{{"Inhibit", {"sleep:idle", "TeskIrWakeward", "A recording is due", "block"}},
                               {"Inhibit", {"sleep", "TeskIrWakeward", "Arming the wake-up", "delay"}}}));
  EXPECT_EQ(block->what(), "sleep:idle");
  EXPECT_EQ(delay->mode(), "delay");
  ASSERT_EQ(logind.Inhibitors(), 2u);
  EXPECT_TRUE(logind.InhibitorHeld(0));
  EXPECT_TRUE(logind.InhibitorHeld(1));

  LogindInhibitor moved = std::move(*block);
  EXPECT_TRUE(moved.held());
  // The moved-from object can still be asked held(), and it answers false.
  EXPECT_FALSE(block->held());
  EXPECT_TRUE(logind.InhibitorHeld(0)) << "moving keeps the lock";

  delay->Release();
  // The release is waited for up to 5 s rather than checked at once, which allows it to reach the
  // fake some time after Release returns.
  EXPECT_TRUE(logind.WaitInhibitorReleased(1, 5s));
  EXPECT_TRUE(logind.InhibitorHeld(0));
  { LogindInhibitor gone = std::move(moved); }
  EXPECT_TRUE(logind.WaitInhibitorReleased(0, 5s));
}

// Signals reach the handler in the order they were emitted. Passing nullptr unsubscribes, which
// the test checks after a round trip and one more Process call.
TEST_F(LogindTest, PrepareForSleepIsDeliveredInOrder) {
  std::vector<bool> seen;
  ASSERT_TRUE(client->OnPrepareForSleep([&](bool start) { seen.push_back(start); }));
  ASSERT_TRUE(logind.EmitPrepareForSleep(true));
  ASSERT_TRUE(logind.EmitPrepareForSleep(false));
  ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 2; }));
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));

  ASSERT_TRUE(client->OnPrepareForSleep(nullptr));
  ASSERT_TRUE(logind.EmitPrepareForSleep(true));
  ASSERT_TRUE(client->Suspend());  // a round trip: the signal has come by now
  // Process dispatches anything already queued, so a handler still subscribed would have run here.
  ASSERT_TRUE(client->Process());
  EXPECT_EQ(seen.size(), 2u) << "unsubscribed";
}

// Each signal goes to its own handler, while the order across both handlers follows emission.
TEST_F(LogindTest, SleepAndShutdownFramesReachTheirOwnHandlersInOrder) {
  std::vector<std::string> seen;
  ASSERT_TRUE(client->OnPrepareForSleep([&](bool start) { seen.push_back(start ? "sleep" : "resume"); }));
  ASSERT_TRUE(client->OnPrepareForShutdown([&](bool start) { seen.push_back(start ? "shutdown" : "cancelled"); }));
  ASSERT_TRUE(logind.EmitPrepareForShutdown(true));
  ASSERT_TRUE(logind.EmitPrepareForSleep(true));
  ASSERT_TRUE(logind.EmitPrepareForShutdown(false));
  ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 3; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"shutdown", "sleep", "cancelled"}));

  // Dropping one handler leaves the other subscribed.
  ASSERT_TRUE(client->OnPrepareForShutdown(nullptr));
  ASSERT_TRUE(logind.EmitPrepareForShutdown(true));
  ASSERT_TRUE(logind.EmitPrepareForSleep(false));
  // This waits only for the "resume" that is expected. The round trip that follows makes sure the
  // dropped shutdown signal would have arrived too, had it still been subscribed.
  ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 4; }));
  ASSERT_TRUE(client->Suspend());  // a round trip: both signals have come by now
  ASSERT_TRUE(client->Process());
  EXPECT_EQ(seen, (std::vector<std::string>{"shutdown", "sleep", "cancelled", "resume"}));
}

// The handler releases the delay lock when sleep starts and quits the loop with 0 when it ends.
// Timer 99 quits with 1 after 5 s, so a signal that never arrives fails the test instead of
// hanging it.
TEST_F(LogindTest, InsideAnEventLoopTheHandlerMayReleaseTheDelayLock) {
  auto loop = EventLoop::Create();
  ASSERT_TRUE(loop) << loop.error().message;
  auto delay = client->Inhibit(kInhibitSleep, "TeskIrWakeward", "Arming the wake-up", InhibitMode::kDelay);
  ASSERT_TRUE(delay) << delay.error().message;
  std::vector<bool> seen;
  ASSERT_TRUE(client->OnPrepareForSleep([&](bool start) {
    seen.push_back(start);
    if (start) {
      delay->Release();  // the wake-up is armed: the suspend may go on
    } else {
      (*loop)->Quit(0);
    }
  }));
  // The client is attached before anything is emitted, so the loop handles both signals.
  ASSERT_TRUE(client->AttachTo(**loop));
  ASSERT_TRUE(logind.EmitPrepareForSleep(true));
  ASSERT_TRUE(logind.EmitPrepareForSleep(false));
  (*loop)->SetTimer(99, 5s, [&] { (*loop)->Quit(1); });
  auto exit = (*loop)->Run();
  ASSERT_TRUE(exit);
  EXPECT_EQ(*exit, 0) << "PrepareForSleep did not arrive";
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(logind.WaitInhibitorReleased(0, 5s));
  // The client is detached before the loop goes out of scope.
  client->Detach();
}

// The bus runs, but no logind service is on it, so the call fails with ServiceUnknown. Connecting
// to a socket path where no bus was started fails with a message that names the address.
TEST(LogindWithoutLogind, CallsFailWithAClearError) {
  testing::PrivateBus bus{testing::PrivateBus::Role::kSystem};
  ASSERT_TRUE(bus.ok()) << bus.error();
  auto client = Logind::ConnectTo(bus.address());
  ASSERT_TRUE(client) << client.error().message;
  const Status status = (*client)->Suspend();
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().message.find("logind Suspend: org.freedesktop.DBus.Error.ServiceUnknown"),
            std::string::npos)
      << status.error().message;

  auto nowhere = Logind::ConnectTo("unix:path=" + ::testing::TempDir() + "quorvane-no-bus-here");
  ASSERT_FALSE(nowhere);
  EXPECT_NE(nowhere.error().message.find("cannot connect to the bus at unix:path="), std::string::npos)
      << nowhere.error().message;
}

}  // namespace
}  // namespace quorvane::platform
