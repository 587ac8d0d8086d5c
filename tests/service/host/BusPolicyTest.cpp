// The bus policy that registration installs, in a bus daemon that keeps the
// system bus's rules: the service owns its name, its clients call it (the
// control, its instances, the watch interface) and hear its events, and
// nothing else on the service can be called.

#include <gtest/gtest.h>
#include <unistd.h>

#include "interface/bus/ScheduleProgramBus.h"
#include "interface/client/ScheduleProgramClient.h"
#include "platform/session/FakeConsoleUserProvider.h"
#include "platform/winmsg/SdBus.h"
#include "service/host/ServiceHost.h"
#include "service/host/SystemFiles.h"
#include "tests/service/automation/AutomationTestSupport.h"
#include "tests/service/host/HostTestSupport.h"

namespace quorvane::testing {
namespace {

using automation::ScheduleProgramClient;
using platform::S_OK;
using TESKTV::SERVICE::CScheduleWnd;
using TESKTV::SERVICE::HostOptions;

constexpr char kAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";

using BusPolicyTest = HostFixture;

// The name of the error a call of `member` on `interface` gets, or "" when
// it was answered.
std::string CallError(sd_bus* bus, const char* path, const char* interface, const char* member) {
  platform::sdbus::BusError error;
  sd_bus_message* reply = nullptr;
  const int r = sd_bus_call_method(bus, automation::kBusName, path, interface, member, error.get(), &reply, "");
  platform::sdbus::MessagePtr owned(reply);
  if (r >= 0) return "";
  return error.IsSet() ? error.get()->name : "errno " + std::to_string(-r);
}

TEST_F(BusPolicyTest, ClientsCallTheServiceAndHearItsEventsButNothingElseOnItIsOpen) {
  // The policy lets root own the name, as the service runs under systemd.
  if (::geteuid() != 0) GTEST_SKIP() << "the policy gives the name to root only";
  PrivateBus bus(ShippedPolicyFolder(folder_));
  ASSERT_TRUE(bus.ok()) << bus.error();

  platform::FakeConsoleUserProvider users(
      platform::ConsoleUser{0, "root", folder_.File("home"), "S-1-22-1-0"});
  HostOptions options;
  options.role = platform::ProcessRole::kSystemService;
  options.consoleUsers = &users;
  RunningHost host(std::move(options));
  ASSERT_TRUE(host.started()) << "the service did not get its name on the bus";

  // Both interfaces of the service: the factory's CreateInstance, then the
  // instance's methods, with the event signals coming back.
  const automation::ClientOptions system{automation::BusChoice::kSystem, std::chrono::seconds(20)};
  auto client = ScheduleProgramClient::Connect(system);
  ASSERT_TRUE(client) << client.error().message;
  RecordedEvents events;
  (*client)->Advise(&events);
  auto initialized = (*client)->Initialize();
  ASSERT_TRUE(initialized) << initialized.error().message;
  EXPECT_EQ(initialized->hr, S_OK);
  auto count = (*client)->GetScheduleProgramNum();
  ASSERT_TRUE(count) << count.error().message;
  EXPECT_EQ(count->hr, S_OK);
  host.OnWindow([](CScheduleWnd& window) { window.InvokeCloseAPOnControl(); });
  EXPECT_TRUE(PumpUntil({client->get()}, [&] { return events.Heard("OnInvokeCloseAP"); }));

  // Everything else the service's objects would answer is stopped by the
  // bus: the service itself answers Peer and introspection, and an unknown
  // interface with UnknownMethod, never with AccessDenied.
  sd_bus* raw = nullptr;
  ASSERT_GE(sd_bus_open_system(&raw), 0);
  platform::sdbus::BusPtr other(raw);
  const std::string instance = (*client)->instancePath();
  const struct {
    std::string path;
    const char* interface;
    const char* member;
  } closed[] = {
      {automation::kFactoryPath, "org.freedesktop.DBus.Peer", "Ping"},
      {automation::kFactoryPath, "org.freedesktop.DBus.Introspectable", "Introspect"},
      {instance, "org.freedesktop.DBus.Properties", "GetAll"},
      {automation::kFactoryPath, "Wakeward.Maintenance", "CreateInstance"},
      {instance, automation::kEventsInterface, "OnStopSchedule"},
  };
  for (const auto& call : closed) {
    EXPECT_EQ(CallError(other.get(), call.path.c_str(), call.interface, call.member), kAccessDenied)
        << call.interface << "." << call.member;
  }
  // The same connection still reaches the service's own interfaces.
  EXPECT_EQ(CallError(other.get(), automation::kFactoryPath, automation::kFactoryInterface, "CreateInstance"), "");
  EXPECT_EQ(CallError(other.get(), automation::kFactoryPath, automation::kWatchInterface, "Watch"), "");
  EXPECT_EQ(CallError(other.get(), automation::kFactoryPath, automation::kWatchInterface, "Unwatch"), "");
}

}  // namespace
}  // namespace quorvane::testing
