// The service as a plain process on a private bus, driven through the
// client proxy as every program drives it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "interface/bus/ScheduleProgramBus.h"
#include "interface/client/ScheduleProgramClient.h"
#include "platform/winmsg/SdBus.h"
#include "tests/service/automation/AutomationTestSupport.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

namespace quorvane::testing {
namespace {

using automation::ScheduleProgramClient;
using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::S_OK;

// Members are built in declaration order and destroyed in reverse, so the service process is
// stopped and waited for before the private bus and the temp folder go away.
class AutomationBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    // The locations are set before Start because the spawned service copies this process's
    // environment at that moment.
    UseLocationsIn(folder_.path());
    ASSERT_TRUE(service_.Start()) << service_.Output();
  }

  // On failure the error message is recorded as a test failure and nullptr is returned, so every
  // caller must check with ASSERT_TRUE before use.
  std::unique_ptr<ScheduleProgramClient> Connect() {
    auto client = ScheduleProgramClient::Connect({automation::BusChoice::kAuto, std::chrono::seconds(20)});
    EXPECT_TRUE(client) << (client ? "" : client.error().message);
    return client ? std::move(*client) : nullptr;
  }

  // Returns the first .xml file found in the data folder; only when none exists does it build the
  // name from $USER.
  std::string ScheduleFile() const {
    const char* user = ::getenv("USER");
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path() + "/data/Quorvane")) {
      if (entry.path().extension() == ".xml") return entry.path().string();
    }
    return folder_.path() + "/data/Quorvane/" + (user ? user : "") + ".xml";
  }

  // Reads the whole file so that two snapshots can be compared byte for byte.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempDir folder_;
  PrivateBus bus_;
  ServiceProcess service_;
};

TEST_F(AutomationBusTest, ConflictingAddFailsWithNErr7AndUnknownUpdateSucceeds) {
  auto client = Connect();
  ASSERT_TRUE(client);
  // With BusChoice::kAuto and a private session bus set up, the client is expected to end up on
  // the session bus.
  EXPECT_EQ(client->busKind(), automation::BusKind::kSession);

  auto first = client->AddScheduleProgram2(DailyBox("SI_A", 20, 0, 60));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->hr, S_OK);
  EXPECT_EQ(first->nErr, 0);

  // SI_B overlaps SI_A, so the add is refused with E_FAIL and nErr 7.
  auto conflicting = client->AddScheduleProgram2(DailyBox("SI_B", 20, 30, 60));
  ASSERT_TRUE(conflicting);
  EXPECT_EQ(conflicting->hr, E_FAIL);
  EXPECT_EQ(conflicting->nErr, 7);

  // The check reports the same conflict without storing anything.
  auto check = client->CheckAddingScheduleProgram(DailyBox("SI_C", 20, 59, 10));
  ASSERT_TRUE(check);
  EXPECT_EQ(check->hr, E_FAIL);
  EXPECT_EQ(check->nErr, 7);

  // Updating an id that is not stored still answers S_OK, yet the count below stays 1, so neither
  // the conflicting add nor this update created a record.
  auto unknown = client->UpdateScheduleProgram2(DailyBox("SI_UNKNOWN", 8, 0, 30), true);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->hr, S_OK);
  EXPECT_EQ(unknown->nErr, 0);

  auto count = client->GetScheduleProgramNum();
  ASSERT_TRUE(count);
  EXPECT_EQ(count->hr, S_OK);
  EXPECT_EQ(count->nNum, 1);
  auto stored = client->GetScheduleProgram2("SI_A");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->hr, S_OK);
  ASSERT_TRUE(stored->box);
  EXPECT_EQ(wire::GetText(stored->box->description), "News SI_A");
  auto missing = client->GetScheduleProgram2("SI_B");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->hr, E_FAIL);
  EXPECT_FALSE(missing->box);

  auto deleted = client->DelScheduleProgram("SI_A");
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->hr, S_OK);
  // A second delete of the same id finds nothing and fails.
  auto again = client->DelScheduleProgram("SI_A");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->hr, E_FAIL);
}

TEST_F(AutomationBusTest, SeveralRecordsInOneCallAnswerAsOneCallEach) {
  auto client = Connect();
  ASSERT_TRUE(client);
  ASSERT_EQ(client->AddScheduleProgram2(DailyBox("SI_A", 20, 0, 30))->hr, S_OK);
  ASSERT_EQ(client->AddScheduleProgram2(DailyBox("SI_B", 21, 0, 30))->hr, S_OK);
  // The list holds an unknown id and a duplicate; each batch entry must match a single call at the
  // same index, so replies follow the request order and a repeated id is answered twice.
  const std::vector<std::string> ids{"SI_B", "SI_MISSING", "SI_A", "SI_B"};
  auto batch = client->GetSchedulePrograms2(ids);
  ASSERT_TRUE(batch) << batch.error().message;
  ASSERT_EQ(batch->size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto single = client->GetScheduleProgram2(ids[i]);
    ASSERT_TRUE(single);
    EXPECT_EQ((*batch)[i].hr, single->hr) << ids[i];
    EXPECT_EQ((*batch)[i].box.has_value(), single->box.has_value()) << ids[i];
    if (single->box) {
      EXPECT_EQ(wire::GetText((*batch)[i].box->ID), ids[i]);
    }
  }
  auto none = client->GetSchedulePrograms2({});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // More than one reply may hold is refused before it is sent.
  EXPECT_FALSE(client->GetSchedulePrograms2(std::vector<std::string>(automation::kMaxBatchedSchedules + 1, "SI_A")));
}

TEST_F(AutomationBusTest, EmptyListLookupsAndShortWakeUpFail) {
  auto client = Connect();
  ASSERT_TRUE(client);
  auto count = client->GetScheduleProgramNum();
  ASSERT_TRUE(count);
  EXPECT_EQ(count->nNum, 0);
  // With an empty list every index fails, whether first, negative or past the end.
  for (std::int32_t index : {0, -1, 5}) {
    auto byIndex = client->GetScheduleProgramEx2(index);
    ASSERT_TRUE(byIndex);
    EXPECT_EQ(byIndex->hr, E_FAIL) << index;
    EXPECT_FALSE(byIndex->box) << index;
  }
  // The shorter wake-up is refused; the longer one succeeds but adds nothing to the count.
  auto wakeUp = client->SetWakeUp(30);
  ASSERT_TRUE(wakeUp);
  EXPECT_EQ(wakeUp->hr, E_FAIL);
  auto conflictSp = client->DelAnotherAPTimeConflictSp();
  ASSERT_TRUE(conflictSp);
  EXPECT_EQ(conflictSp->hr, E_FAIL);
  // A wake-up record is never listed.
  auto longWakeUp = client->SetWakeUp(600);
  ASSERT_TRUE(longWakeUp);
  EXPECT_EQ(longWakeUp->hr, S_OK);
  count = client->GetScheduleProgramNum();
  ASSERT_TRUE(count);
  EXPECT_EQ(count->nNum, 0);
}

TEST_F(AutomationBusTest, MalformedRecordsFailCleanlyAndChangeNothing) {
  auto client = Connect();
  ASSERT_TRUE(client);
  ASSERT_EQ(client->AddScheduleProgram2(DailyBox("SI_KEEP", 7, 0, 30))->hr, S_OK);
  // Snapshot taken after one good add; at the end the file must still match it byte for byte.
  const std::string before = Contents(ScheduleFile());

  std::vector<std::uint8_t> shortRecord(100, 0);
  std::vector<std::uint8_t> unterminated = wire::EncodeToVector(DailyBox("SI_X", 9, 0, 30));
  // Every second byte from 512 up to 1023 is overwritten, so that range no longer holds a
  // terminating zero.
  for (std::size_t i = 512; i < 1024; i += 2) unterminated[i] = 'a';  // description without its zero
  wire::SCHEDULE_PROGRAM_BOX badMonth = DailyBox("SI_Y", 9, 0, 30);
  badMonth.dtime.mm = 13;
  wire::SCHEDULE_PROGRAM_BOX noSuchDay = DailyBox("SI_Z", 9, 0, 30);
  noSuchDay.dtime = wire::Date_Time{2030, 2, 30, 9, 0, 0};
  noSuchDay.startdtime = noSuchDay.dtime;

  for (const char* method : {"AddScheduleProgram2", "CheckAddingScheduleProgram"}) {
    // Raw bytes go through CallWithRecord, so the service itself must reject the record:
    // E_INVALIDARG with nErr 0 for both methods.
    for (const auto& bytes : {shortRecord, unterminated, wire::EncodeToVector(badMonth)}) {
      auto reply = client->CallWithRecord(method, bytes, std::nullopt);
      ASSERT_TRUE(reply) << method;
      EXPECT_EQ(reply->hr, E_INVALIDARG) << method;
      EXPECT_EQ(reply->nErr, 0) << method;
    }
  }
  for (const auto& bytes : {shortRecord, wire::EncodeToVector(badMonth)}) {
    auto reply = client->CallWithRecord("UpdateScheduleProgram2", bytes, -1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->hr, E_INVALIDARG);
  }
  // In range, but not a day of the calendar.
  auto february = client->AddScheduleProgram2(noSuchDay);
  ASSERT_TRUE(february);
  // A date that passes the field range checks is still refused, but with E_FAIL instead of
  // E_INVALIDARG.
  EXPECT_EQ(february->hr, E_FAIL);
  EXPECT_EQ(february->nErr, 0);

  EXPECT_EQ(client->GetScheduleProgramNum()->nNum, 1);
  EXPECT_EQ(Contents(ScheduleFile()), before);
}

TEST_F(AutomationBusTest, OnlyTheSecondInitializeReceivesTheApEvents) {
  auto first = Connect();
  auto second = Connect();
  ASSERT_TRUE(first && second);
  RecordedEvents firstEvents;
  RecordedEvents secondEvents;
  // Both sinks are registered before Initialize; only the client whose Initialize came last hears
  // OnStopSchedule when the service stops.
  first->Advise(&firstEvents);
  second->Advise(&secondEvents);
  ASSERT_EQ(first->Initialize()->hr, S_OK);
  ASSERT_EQ(second->Initialize()->hr, S_OK);

  // The service tells its "AP" control when it stops.
  service_.Terminate();
  // PumpUntil processes both clients until the predicate holds, so events held on either
  // connection get delivered.
  ASSERT_TRUE(PumpUntil({first.get(), second.get()},
                        [&] { return firstEvents.Heard("OnDisconnected") && secondEvents.Heard("OnDisconnected"); }));
  EXPECT_EQ(secondEvents.names, (std::vector<std::string>{"OnStopSchedule", "OnDisconnected"}));
  EXPECT_EQ(firstEvents.names, (std::vector<std::string>{"OnDisconnected"}));
  // Once disconnected, calls through the proxy fail instead of reaching the service.
  EXPECT_FALSE(first->IsConnected());
  EXPECT_FALSE(first->GetScheduleProgramNum());
  // After SIGTERM the service sends its events and exits with code 0.
  EXPECT_EQ(service_.WaitForExit(std::chrono::seconds(20)), 0);
}

TEST_F(AutomationBusTest, EventsGoToTheInstancesOwnClientAfterTheCallReturns) {
  auto first = Connect();
  auto second = Connect();
  ASSERT_TRUE(first && second);
  RecordedEvents firstEvents;
  RecordedEvents secondEvents;
  first->Advise(&firstEvents);
  second->Advise(&secondEvents);
  RecordedEvents laterSink;
  const auto laterCookie = first->Advise(&laterSink);

  // The signal comes before the reply; it is kept, not lost and not
  // delivered inside the call.
  ASSERT_EQ(first->InVokeRemainTime(3, 42)->hr, S_OK);
  EXPECT_TRUE(firstEvents.names.empty());
  // A zero timeout tells the caller a kept event is waiting, and Process hands it to every sink
  // still advised on that client.
  EXPECT_EQ(first->Timeout(), std::chrono::milliseconds(0));
  ASSERT_TRUE(first->Process());
  EXPECT_EQ(firstEvents.remain, (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 42}}));
  EXPECT_EQ(laterSink.remain, firstEvents.remain);

  // From here on laterSink hears nothing, so it keeps only the first event.
  first->Unadvise(laterCookie);
  ASSERT_EQ(first->StopSchedule()->hr, S_OK);
  ASSERT_EQ(first->InVokeCloseAP()->hr, S_OK);
  ASSERT_EQ(first->ActiveSchedule2(DailyBox("SI_EVENT", 20, 0, 5))->hr, S_OK);
  ASSERT_TRUE(PumpUntil({first.get(), second.get()}, [&] { return firstEvents.names.size() == 4; }));
  EXPECT_EQ(firstEvents.names,
            (std::vector<std::string>{"OnInVokeRemainTime", "OnStopSchedule", "OnInvokeCloseAP", "OnActiveSchedule2"}));
  EXPECT_EQ(firstEvents.ids, std::vector<std::string>{"SI_EVENT"});
  EXPECT_EQ(laterSink.names.size(), 1u);
  // The other client's round trip shows that nothing was on its way to it.
  ASSERT_TRUE(second->GetScheduleProgramNum());
  ASSERT_TRUE(second->Process());
  EXPECT_TRUE(secondEvents.names.empty());
}

TEST_F(AutomationBusTest, AnInstanceServesOnlyItsOwnClient) {
  auto owner = Connect();
  auto other = Connect();
  ASSERT_TRUE(owner && other);
  // A separate bus connection, not the owner's, calls the owner's instance path and must be
  // refused with the access-denied error.
  auto bus = platform::sdbus::OpenSessionBus();
  ASSERT_TRUE(bus);
  platform::sdbus::BusError error;
  sd_bus_message* reply = nullptr;
  const int r = sd_bus_call_method(bus->get(), automation::kBusName, owner->instancePath().c_str(),
                                   automation::kInstanceInterface, "GetScheduleProgramNum", error.get(), &reply, "");
  // The reply is unreferenced whatever the outcome; sd_bus_message_unref accepts NULL.
  sd_bus_message_unref(reply);
  EXPECT_LT(r, 0);
  EXPECT_TRUE(error.HasName(automation::kAccessDeniedError)) << error.Describe("call", r);
}

TEST_F(AutomationBusTest, BusctlIntrospectsAnInstance) {
  auto client = Connect();
  ASSERT_TRUE(client);
  const RunResult result =
      RunProgram({"/usr/bin/busctl", "--user", "introspect", automation::kBusName, client->instancePath()});
  // 127 is the code Spawn's child exits with when execve fails, which here means busctl is
  // missing.
  if (result.exitCode == 127) GTEST_SKIP() << "busctl is not installed";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const char* expected : {"Wakeward.IScheduleProgram", "Wakeward._IScheduleProgramEvents",
                               ".AddScheduleProgram2", "ay", ".OnActiveSchedule2", ".Release"}) {
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
  }
}

TEST_F(AutomationBusTest, APlainProcessEndsWhenItsLastInstanceIsReleased) {
  auto first = Connect();
  auto second = Connect();
  ASSERT_TRUE(first && second);
  // After Release, that client's calls fail.
  ASSERT_TRUE(first->Release());
  EXPECT_FALSE(first->GetScheduleProgramNum());  // released
  // One instance is left: the service goes on.
  ASSERT_TRUE(second->GetScheduleProgramNum());
  // A client that goes without releasing ends its instance too.
  second.reset();
  // With no instance left, the plain process exits on its own with code 0.
  EXPECT_EQ(service_.WaitForExit(std::chrono::seconds(20)), 0);
}

}  // namespace
}  // namespace quorvane::testing
