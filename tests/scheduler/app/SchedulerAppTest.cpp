// The scheduler's main window, its reminder and its one-instance start.

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/settings/SettingsStore.h"
#include "interface/windows/ProgramWindows.h"
#include "platform/clock/ClockThread.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/winmsg/WindowEndpoint.h"
#include "scheduler/app/CSkinMain.h"
#include "scheduler/app/MediaCenterReminder.h"
#include "scheduler/app/SchedulerMessages.h"
#include "scheduler/app/SchedulerStartup.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

namespace quorvane::scheduler {
namespace {

using platform::WindowMessage;

// Key whose Ident value decides whether the reminder counts as installed.
constexpr std::string_view kMediaCenterKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Media Center";

class SchedulerAppTest : public ::testing::Test {
 protected:
  testing::TempDir folder_;
  // Before the store, which reads the locations when it is made.
  bool located_ = (testing::UseLocationsIn(folder_.path()), true);
  SettingsStore store_;
};

// Records each host call by name and keeps posted messages. canCreate decides whether the list
// window can be made, and tickNeverAgain is what the reminder dialog returns.
struct FakeHost final : CSkinMain::Host {
  bool listWindow = false;
  bool canCreate = true;
  bool tickNeverAgain = false;
  std::vector<std::string> calls;
  std::vector<WindowMessage> toList;
  std::vector<WindowMessage> toSelf;

  bool CreateListWindow() override {
    calls.push_back("create");
    listWindow = canCreate;
    return listWindow;
  }
  void DestroyListWindow() override {
    calls.push_back("destroy");
    listWindow = false;
  }
  bool HasListWindow() const override { return listWindow; }
  void BringListWindowToFront() override { calls.push_back("front"); }
  void PostToListWindow(const WindowMessage& message) override {
    calls.push_back("post");
    toList.push_back(message);
  }
  void PostToSelf(const WindowMessage& message) override { toSelf.push_back(message); }
  bool ShowReminder() override {
    calls.push_back("reminder");
    return tickNeverAgain;
  }
  void Quit() override { calls.push_back("quit"); }
};

TEST_F(SchedulerAppTest, MainWindowMessages) {
  const MediaCenterReminder reminder(store_);
  FakeHost host;
  CSkinMain main(host, reminder, nullptr);
  ASSERT_TRUE(main.Create());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"create"}));

  host.calls.clear();
  main.HandleMessage({windows::WM_IEPG_RECORD, 0, 42});
  main.HandleMessage({windows::WM_SCHEDULES_CHANGED, 0, 0});
  main.HandleMessage({windows::WM_SHOW_SCHEDULER, 0, 0});
  main.HandleMessage({windows::WM_MCE_REMINDER, 0, 0});  // no Media Center here
  // Record and schedules-changed go to the list window, the second as WM_RELOAD_SCHEDULES. Show
  // brings the window forward, and the reminder adds nothing without an installed Ident.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"post", "post", "front"}));
  ASSERT_EQ(host.toList.size(), 2u);
  EXPECT_EQ(host.toList[0].message, windows::WM_IEPG_RECORD);
  EXPECT_EQ(host.toList[0].lParam, 42);
  EXPECT_EQ(host.toList[1].message, WM_RELOAD_SCHEDULES);

  // Both closing messages close the main window through its own queue.
  main.HandleMessage({windows::WM_CLOSE_AP, 0, 0});
  main.HandleMessage({windows::WM_CLOSE_SCHEDULER, 0, 0});
  ASSERT_EQ(host.toSelf.size(), 2u);
  // Each close message becomes kCloseMessage posted to the main window itself rather than acting
  // at once.
  EXPECT_EQ(host.toSelf[0].message, platform::kCloseMessage);
  host.calls.clear();
  // The queued close destroys the list window and quits; the second copy adds no call.
  main.HandleMessage(host.toSelf[0]);
  main.HandleMessage(host.toSelf[1]);  // a second close changes nothing
  EXPECT_EQ(host.calls, (std::vector<std::string>{"destroy", "quit"}));
}

// When the list window cannot be made, forwarded and show requests produce no host call, and a
// close only quits.
TEST_F(SchedulerAppTest, WithoutAListWindowRequestsAreDropped) {
  const MediaCenterReminder reminder(store_);
  FakeHost host;
  host.canCreate = false;
  CSkinMain main(host, reminder, nullptr);
  ASSERT_TRUE(main.Create());  // the program runs on without a window
  host.calls.clear();
  main.HandleMessage({windows::WM_IEPG_RECORD, 0, 1});
  main.HandleMessage({windows::WM_SCHEDULES_CHANGED, 0, 0});
  main.HandleMessage({windows::WM_SHOW_SCHEDULER, 0, 0});
  main.HandleMessage({platform::kCloseMessage, 0, 0});
  EXPECT_EQ(host.calls, (std::vector<std::string>{"quit"}));
}

TEST_F(SchedulerAppTest, ReminderOnlyWithMediaCenterUntilTickedOnce) {
  // Among these only 3.0 and 6.0 count as installed. A trailing blank already disqualifies 6.0,
  // and 5.0 counts further down.
  const struct {
    std::optional<std::string> ident;
    bool installed;
  } idents[] = {{std::nullopt, false}, {"2.0", false}, {"3.0", true}, {"6.0", true},
                {"6.0 ", false},       {"7.0", false}, {"", false}};
  const MediaCenterReminder reminder(store_);
  for (const auto& c : idents) {
    if (c.ident) {
      ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, kMediaCenterKey, "Ident", *c.ident));
    } else {
      // The none case removes Ident so a missing value is tested.
      store_.DeleteValue(Hive::LocalMachine, kMediaCenterKey, "Ident");
    }
    EXPECT_EQ(reminder.MediaCenterInstalled(), c.installed) << c.ident.value_or("(none)");
  }

  ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, kMediaCenterKey, "Ident", "5.0"));
  FakeHost host;
  CSkinMain main(host, reminder, nullptr);
  // Not ticked: shown again next time, and "true" is stored.
  main.HandleMessage({windows::WM_MCE_REMINDER, 0, 0});
  EXPECT_EQ(store_.ReadString(Hive::CurrentUser, "Software\\Quorvane", "MsgBox"), "true");
  host.tickNeverAgain = true;
  main.HandleMessage({windows::WM_MCE_REMINDER, 0, 0});
  // Ticking the box stores false.
  EXPECT_EQ(store_.ReadString(Hive::CurrentUser, "Software\\Quorvane", "MsgBox"), "false");
  main.HandleMessage({windows::WM_MCE_REMINDER, 0, 0});
  // Only two reminders: once false is stored, the third message shows nothing.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"reminder", "reminder"}));
  // Only exactly "false" suppresses it.
  ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, "Software\\Quorvane", "MsgBox", "FALSE"));
  EXPECT_TRUE(reminder.ShouldShow());
}

TEST_F(SchedulerAppTest, ASecondStartShowsTheRunningListAndEnds) {
  ::setenv("QUORVANE_LOCK_DIR", (folder_.path() + "/locks").c_str(), 1);
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ok()) << bus.error();
  platform::SimulatedClock clock;

  auto first = ClaimSchedulerInstance("", clock);
  ASSERT_TRUE(first.ok()) << first.error().message;
  // The first claim holds the instance: a value means this process runs.
  ASSERT_TRUE(first->has_value());

  std::vector<std::uint32_t> received;
  auto window = platform::WindowEndpoint::Register(windows::kSchedulerClass, "", [&](const WindowMessage& m) {
    received.push_back(m.message);
    return 0;
  });
  ASSERT_TRUE(window.ok()) << window.error().message;

  // The second start waits its second on the simulated clock, then gives up.
  std::optional<bool> secondRuns;
  {
    platform::ClockThread second(clock, [&] {
      auto claimed = ClaimSchedulerInstance("", clock);
      secondRuns = claimed.ok() && claimed->has_value();
    });
    // Advance only once the second claim waits on the clock, so the advance counts against its
    // wait.
    ASSERT_TRUE(clock.WaitForWaiters(1));
    // 1001 ms takes the simulated clock past the second claim's one-second wait.
    clock.Advance(std::chrono::milliseconds(1001));
    second.Join();
  }
  // The second start gives up instead of running.
  ASSERT_EQ(secondRuns, false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // A real-time loop of up to 20 s processes the endpoint, then polls its fd for 100 ms, until the
  // show message arrives.
  while (received.empty() && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE((*window)->Process().ok());
    pollfd watch{(*window)->Fd(), (*window)->Events(), 0};
    ::poll(&watch, 1, 100);
  }
  // The second start asked the running instance to show its window, exactly once.
  EXPECT_EQ(received, std::vector<std::uint32_t>{windows::WM_SHOW_SCHEDULER});
  ::unsetenv("QUORVANE_LOCK_DIR");
}

}  // namespace
}  // namespace quorvane::scheduler

namespace quorvane::scheduler {
namespace {

// Every number from SchedulerMessages must be distinct, and none may equal a ProgramMessage
// addressed to the scheduler class; insert reports a repeat by returning false in second.
TEST(SchedulerMessagesTest, NoNumberServesTwoMessagesOfTheScheduler) {
  std::set<std::uint32_t> numbers;
  for (const SchedulerMessage& message : SchedulerMessages()) {
    EXPECT_TRUE(numbers.insert(message.number).second) << message.name;
  }
  // Nor one that other programs send to the scheduler's main window.
  for (const windows::ProgramMessage& message : windows::ProgramMessages()) {
    if (message.windowClass == windows::kSchedulerClass) {
      EXPECT_TRUE(numbers.insert(message.number).second) << message.name;
    }
  }
}

}  // namespace
}  // namespace quorvane::scheduler
