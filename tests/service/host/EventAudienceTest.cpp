// Who hears the service's events: the clients holding the roles and the
// watchers, and only while their account is root or the user whose
// schedules are loaded. Watching never takes a role from anybody.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "interface/client/ScheduleProgramClient.h"
#include "platform/session/FakeConsoleUserProvider.h"
#include "service/host/ServiceHost.h"
#include "service/host/SystemFiles.h"
#include "service/window/CScheduleWnd.h"
#include "tests/service/automation/AutomationTestSupport.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/service/host/HostTestSupport.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

namespace quorvane::testing {
namespace {

using automation::ScheduleProgramClient;
using platform::S_OK;
using TESKTV::SERVICE::CScheduleWnd;
using TESKTV::SERVICE::HostOptions;

// Runs on the window thread. Each call activates a schedule record and sends the close event and
// one 3:59 countdown. A client holding both roles hears the record twice and the countdown once.
void Fire(RunningHost& host, const std::string& id) {
  host.OnWindow([&id](CScheduleWnd& window) {
    window.ActiveScheduleProgram(TESKTV::SCHEDULE::ScheduleProgram(id));
    window.InvokeCloseAPOnControl();
    window.InvokeRemainTimeOnControl(3, 59);
  });
}

// Polls the window's watcher count every 20 ms for up to 20 s of real time. It succeeds only on an
// exact match, so it also waits for a watcher to be dropped.
bool WaitForWatchers(RunningHost& host, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::size_t now = 0;
    host.OnWindow([&now](CScheduleWnd& window) { now = window.WatcherCount(); });
    if (now == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class EventAudienceTest : public HostFixture {
 protected:
  // The path of the control program, run with "events" to watch the service's events.
  const char* Ctl() const { return std::getenv("QUORVANE_WAKEWARD_CTL"); }
};

TEST_F(EventAudienceTest, WatchingLeavesTheSchedulersEventsFlowing) {
  PrivateBus bus(PrivateBus::Role::kSession);
  ASSERT_TRUE(bus.ok()) << bus.error();
  platform::FakeConsoleUserProvider users(platform::LookUpConsoleUser(::geteuid()));
  HostOptions options;
  options.consoleUsers = &users;
  RunningHost host(std::move(options));
  ASSERT_TRUE(host.started());

  // Initialize and InitializeQuick give this one client both roles, so every Fire reaches it
  // twice.
  auto scheduler = ScheduleProgramClient::Connect({automation::BusChoice::kSession, std::chrono::seconds(20)});
  ASSERT_TRUE(scheduler);
  RecordedEvents heard;
  (*scheduler)->Advise(&heard);
  ASSERT_EQ((*scheduler)->Initialize()->hr, S_OK);
  ASSERT_EQ((*scheduler)->InitializeQuick()->hr, S_OK);
  const std::vector<ScheduleProgramClient*> clients = {scheduler->get()};
  // One countdown second per Fire (the "Quick" role); each record reaches both roles.
  const auto heardFires = [&](std::size_t count) {
    // Counts countdowns because each Fire adds exactly one of them, whatever the number of roles.
    return PumpUntil(clients, [&] { return heard.remain.size() == count; });
  };

  Fire(host, "SI_BEFORE");
  ASSERT_TRUE(heardFires(1));

  ServiceProcess watcher;
  ASSERT_TRUE(watcher.StartProgram({Ctl(), "events"}, std::nullopt, {}, ""));
  // Fires only after the watch is registered; otherwise the watcher could miss SI_DURING.
  ASSERT_TRUE(WaitForWatchers(host, 1));
  Fire(host, "SI_DURING");
  ASSERT_TRUE(heardFires(2));
  EXPECT_TRUE(watcher.WaitForOutput("OnInVokeRemainTime 3 59", std::chrono::seconds(20))) << watcher.Output();
  EXPECT_NE(watcher.Output().find("OnActiveSchedule2 SI_DURING"), std::string::npos) << watcher.Output();
  EXPECT_NE(watcher.Output().find("OnInvokeCloseAP"), std::string::npos) << watcher.Output();

  watcher.Terminate();
  ASSERT_EQ(watcher.WaitForExit(std::chrono::seconds(20)), 0);
  // Waits until the service has dropped the ended watcher before the last Fire.
  ASSERT_TRUE(WaitForWatchers(host, 0));
  Fire(host, "SI_AFTER");
  ASSERT_TRUE(heardFires(3));
  // Every record is heard twice, once per role, before, during and after the watch. Watching never
  // interrupted the roles' events.
  EXPECT_EQ(heard.ids, (std::vector<std::string>{"SI_BEFORE", "SI_BEFORE", "SI_DURING", "SI_DURING", "SI_AFTER",
                                                 "SI_AFTER"}));
  host.OnWindow([&](CScheduleWnd& window) {
    // Both role controls are still held after a watcher came and went.
    EXPECT_NE(window.Control(TESKTV::SERVICE::ControlRole::kAP), nullptr);
    EXPECT_NE(window.Control(TESKTV::SERVICE::ControlRole::kQuick), nullptr);
  });
}

TEST_F(EventAudienceTest, AfterAConsoleUserChangeThePreviousUsersClientsHearNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as other users";
  // A system bus with its own rules and the service's shipped policy.
  PrivateBus systemBus(ShippedPolicyFolder(folder_));
  ASSERT_TRUE(systemBus.ok()) << systemBus.error();
  // The accounts made below must reach the bus socket and the test folder.
  OpenBusSocketToEveryone(systemBus, folder_.path());
  TestUsers accounts(folder_.path());
  // Account creation can fail, and then the test is skipped instead of failing.
  if (!accounts.ok()) GTEST_SKIP() << accounts.error();
  const uid_t first = accounts.console().uid;
  const uid_t second = accounts.intruder().uid;

  platform::FakeConsoleUserProvider users(accounts.console());
  HostOptions options;
  options.role = platform::ProcessRole::kSystemService;
  options.consoleUsers = &users;
  RunningHost host(std::move(options));
  ASSERT_TRUE(host.started());
  // Loads the first user's schedules, so their clients are the audience.
  host.OnWindow([](CScheduleWnd& window) { window.LoadScheduleProgram(); });

  const char* holder = std::getenv("QUORVANE_ROLE_HOLDER");
  ASSERT_NE(holder, nullptr);
  // Points the children at a session bus socket that does not exist.
  const std::vector<std::string> noSessionBus = {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder_.path() + "/none"};
  ServiceProcess firstRoles, firstWatcher, secondRoles;
  // The role holder prints "ready" once it holds its roles; start waits for that.
  ASSERT_TRUE(firstRoles.StartProgram({holder}, first, noSessionBus, "ready")) << firstRoles.Output();
  ASSERT_TRUE(firstWatcher.StartProgram({Ctl(), "events"}, first, noSessionBus, ""));
  ASSERT_TRUE(WaitForWatchers(host, 1));
  Fire(host, "SI_FIRST");
  EXPECT_TRUE(firstRoles.WaitForOutput("OnInVokeRemainTime 3 59", std::chrono::seconds(20))) << firstRoles.Output();
  EXPECT_TRUE(firstWatcher.WaitForOutput("OnInVokeRemainTime 3 59", std::chrono::seconds(20)));

  // The second user logs on; the service loads their schedules.
  users.Set(accounts.intruder());
  // Loading the second user's schedules clears both roles and every watcher of the first user.
  host.OnWindow([&](CScheduleWnd& window) {
    window.LoadScheduleProgram();
    EXPECT_EQ(window.LoadedUser(), second);
    EXPECT_EQ(window.Control(TESKTV::SERVICE::ControlRole::kAP), nullptr);
    EXPECT_EQ(window.Control(TESKTV::SERVICE::ControlRole::kQuick), nullptr);
    EXPECT_EQ(window.WatcherCount(), 0u);
  });
  // Fired before the second user's holder starts, so nobody should hear it.
  Fire(host, "SI_SECOND");
  ASSERT_TRUE(secondRoles.StartProgram({holder}, second, noSessionBus, "ready")) << secondRoles.Output();
  Fire(host, "SI_SECOND_AGAIN");
  ASSERT_TRUE(secondRoles.WaitForOutput("OnActiveSchedule2 SI_SECOND_AGAIN", std::chrono::seconds(20)));
  EXPECT_NE(firstRoles.Output().find("OnActiveSchedule2 SI_FIRST"), std::string::npos);
  for (ServiceProcess* previous : {&firstRoles, &firstWatcher}) {
    EXPECT_EQ(previous->Output().find("SECOND"), std::string::npos) << previous->Output();
    // The countdown text appears exactly once in each earlier process's output, the one from
    // SI_FIRST. A second occurrence would be a countdown for the second user.
    EXPECT_EQ(previous->Output().rfind("OnInVokeRemainTime"), previous->Output().find("OnInVokeRemainTime"))
        << "a countdown of the second user reached the first: " << previous->Output();
  }
}

}  // namespace
}  // namespace quorvane::testing
