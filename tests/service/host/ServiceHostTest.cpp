// The service host run in the test process on private buses: the window's
// events through the "AP" and "Quick" controls, and who may call the
// service when it runs as a system service.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "interface/client/ScheduleProgramClient.h"
#include "platform/session/FakeConsoleUserProvider.h"
#include "service/host/ServiceHost.h"
#include "service/schedule/ScheduleProgram.h"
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
using TESKTV::SERVICE::ServiceHost;

// Each test gets its own private session bus, held by the fixture for the whole test, so the host
// and the clients meet only there.
class WindowEventsTest : public HostFixture {
 protected:
  PrivateBus bus_{PrivateBus::Role::kSession};
};

// Two clients take the "AP" role one after the other and a third takes "Quick". The window's
// events must reach only the second AP client and the Quick client, never the first. Once the
// second releases its role, events go to nobody.
TEST_F(WindowEventsTest, TheLastRegisteredControlsReceiveTheWindowsEvents) {
  ASSERT_TRUE(bus_.ok()) << bus_.error();
  // The console user is faked as this process's effective user, so the clients connecting from
  // this process count as that user.
  platform::FakeConsoleUserProvider users(platform::LookUpConsoleUser(::geteuid()));
  HostOptions options;
  options.consoleUsers = &users;
  RunningHost host(std::move(options));
  ASSERT_TRUE(host.started());

  const automation::ClientOptions session{automation::BusChoice::kSession, std::chrono::seconds(20)};
  auto firstAp = ScheduleProgramClient::Connect(session);
  auto secondAp = ScheduleProgramClient::Connect(session);
  auto quick = ScheduleProgramClient::Connect(session);
  ASSERT_TRUE(firstAp && secondAp && quick);
  RecordedEvents firstEvents, secondEvents, quickEvents;
  (*firstAp)->Advise(&firstEvents);
  (*secondAp)->Advise(&secondEvents);
  (*quick)->Advise(&quickEvents);
  ASSERT_EQ((*firstAp)->Initialize()->hr, S_OK);
  ASSERT_EQ((*secondAp)->Initialize()->hr, S_OK);
  ASSERT_EQ((*quick)->InitializeQuick()->hr, S_OK);

  // OnWindow runs the lambda on the host's thread and returns only after it has run, so all three
  // events have been sent before pumping starts.
  host.OnWindow([](CScheduleWnd& window) {
    window.ActiveScheduleProgram(TESKTV::SCHEDULE::ScheduleProgram("SI_NOW"));
    window.InvokeCloseAPOnControl();
    window.InvokeRemainTimeOnControl(3, 59);
  });
  const std::vector<ScheduleProgramClient*> clients = {firstAp->get(), secondAp->get(), quick->get()};
  // Waits, while the clients' messages are dispatched, until the second AP client and the Quick
  // client each hold exactly two events.
  ASSERT_TRUE(PumpUntil(clients, [&] { return secondEvents.names.size() == 2 && quickEvents.names.size() == 2; }));
  EXPECT_EQ(secondEvents.names, (std::vector<std::string>{"OnActiveSchedule2", "OnInvokeCloseAP"}));
  EXPECT_EQ(secondEvents.ids, std::vector<std::string>{"SI_NOW"});
  EXPECT_EQ(quickEvents.names, (std::vector<std::string>{"OnActiveSchedule2", "OnInVokeRemainTime"}));
  EXPECT_EQ(quickEvents.remain, (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 59}}));
  // A method call on each client is a round trip. Anything the host sent to a client before
  // answering arrives before the answer, so after one more pump the first client's list being
  // empty shows that no event went to it.
  for (auto* client : clients) ASSERT_TRUE(client->GetScheduleProgramNum());
  ASSERT_TRUE(PumpUntil(clients, [] { return true; }));
  EXPECT_TRUE(firstEvents.names.empty());

  // A released role reaches nobody; the instance that held it lives on.
  ASSERT_EQ((*secondAp)->Uninitialize()->hr, S_OK);
  // After Uninitialize the first client does not take over the role: it must still receive
  // nothing, and the second's count stays at two.
  host.OnWindow([](CScheduleWnd& window) { window.InvokeCloseAPOnControl(); });
  for (auto* client : clients) ASSERT_TRUE(client->GetScheduleProgramNum());
  ASSERT_TRUE(PumpUntil(clients, [] { return true; }));
  EXPECT_EQ(secondEvents.names.size(), 2u);
  EXPECT_TRUE(firstEvents.names.empty());
}

class ServiceModeTest : public HostFixture {
 protected:
  PrivateBus systemBus_{PrivateBus::Role::kSystem};
};

// Runs the host as a system service and calls it from other accounts. The console user may add a
// schedule, which lands in the console user's own file. An unrelated account is refused every
// command. Root may read the console user's schedule.
TEST_F(ServiceModeTest, OnlyRootAndTheConsoleUserReachTheSchedules) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as other users";
  ASSERT_TRUE(systemBus_.ok()) << systemBus_.error();
  OpenBusSocketToEveryone(systemBus_, folder_.path());
  TestUsers accounts(folder_.path());
  if (!accounts.ok()) GTEST_SKIP() << accounts.error();

  platform::FakeConsoleUserProvider users(accounts.console());
  HostOptions options;
  options.role = platform::ProcessRole::kSystemService;
  options.consoleUsers = &users;
  RunningHost host(std::move(options));
  ASSERT_TRUE(host.started());

  const char* ctl = std::getenv("QUORVANE_WAKEWARD_CTL");
  ASSERT_NE(ctl, nullptr);
  // The session bus address names a socket that does not exist in the temporary folder, so the
  // control program cannot use a session bus and has only the system bus.
  const std::vector<std::string> noSessionBus = {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder_.path() + "/none"};
  const std::vector<std::string> add = {ctl,       "add",     "--id",      "SI_OWN", "--start", "2030-01-02 20:00",
                                        "--daily", "--minutes", "30", "--channel", "7"};

  const RunResult byConsole = RunProgram(add, accounts.console().uid, noSessionBus);
  ASSERT_EQ(byConsole.exitCode, 0) << byConsole.err;
  std::string path;
  host.OnWindow([&](CScheduleWnd& window) { path = window.SchedulePath(); });
  // The host stores the console user's schedules under that account's home inside the temporary
  // folder, in a file named after the account.
  EXPECT_EQ(path, folder_.path() + "/home-c/.local/share/Quorvane/" + accounts.console().name + ".xml");

  for (const std::vector<std::string>& words :
       {std::vector<std::string>{ctl, "list"}, std::vector<std::string>{ctl, "show", "SI_OWN"},
        std::vector<std::string>{ctl, "delete", "SI_OWN"}, add}) {
    const RunResult byIntruder = RunProgram(words, accounts.intruder().uid, noSessionBus);
    // Each refused command must exit with 1 and report the bus's AccessDenied error on stderr. The
    // add is refused too, so nothing is written for the intruder.
    EXPECT_EQ(byIntruder.exitCode, 1) << words[1];
    EXPECT_NE(byIntruder.err.find("AccessDenied"), std::string::npos) << words[1] << ": " << byIntruder.err;
  }

  // Root sees the console user's schedule, unchanged.
  const RunResult byRoot = RunProgram({ctl, "--json", "show", "SI_OWN"}, std::nullopt, noSessionBus);
  // A null account runs the control program as this process's own user, which the skip above made
  // root.
  ASSERT_EQ(byRoot.exitCode, 0) << byRoot.err;
  // The JSON output carries the channel as the string "7", the value given to add.
  EXPECT_NE(byRoot.out.find("\"channel\":\"7\""), std::string::npos) << byRoot.out;
}

}  // namespace
}  // namespace quorvane::testing
