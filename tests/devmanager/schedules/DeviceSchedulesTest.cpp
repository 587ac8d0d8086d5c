// Removing every schedule whose device is a given name, through the
// schedule service: the rule that matches a schedule to a device, and the
// removal against the real service on a private bus.

#include "interface/client/DeviceSchedules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "tests/service/automation/AutomationTestSupport.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

namespace quorvane::automation {
namespace {

using namespace std::chrono_literals;

// Builds an otherwise zeroed schedule record with only the device name set, so each case below
// tests the match rule on the name alone.
wire::SCHEDULE_PROGRAM_BOX NamingDevice(const std::string& device) {
  wire::SCHEDULE_PROGRAM_BOX box{};
  wire::SetText(box.device, device);
  return box;
}

TEST(ScheduleNamesDeviceTest, MatchesTheNameAsTheRecordKeepsItInAnyLetterCase) {
  const std::string longName(300, 'x');
  // Both names run past the 255 units the record keeps and agree in their first 255 characters, so
  // the last case expects a match although the full strings differ.
  const std::string twin = std::string(255, 'x') + "different tail";
  struct Case {
    const char* what;
    std::string stored;
    std::string device;
    bool names;
  };
  // Taken together, the cases require a match to ignore letter case, including beyond ASCII, but
  // not length or spaces, and an empty stored name never to match, even against an empty device.
  const Case cases[] = {
      {"same name", "Cable Box", "Cable Box", true},
      {"other letter case", "cable BOX", "Cable Box", true},
      {"other letter case beyond ASCII", "gerät", "GERÄT", true},
      {"a longer name", "Cable Box 2", "Cable Box", false},
      {"a shorter name", "Cable", "Cable Box", false},
      {"trailing space", "Cable Box ", "Cable Box", false},
      {"no device in the schedule", "", "Cable Box", false},
      {"empty name matches nothing", "", "", false},
      // The record keeps 255 units: a longer name is compared as it is kept.
      {"name longer than the record", longName, longName, true},
      {"names equal in the kept part", twin, longName, true},
  };
  for (const auto& c : cases) {
    // Labels any failing expectation with the case's description, since every case runs through
    // the same line.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ScheduleNamesDevice(NamingDevice(c.stored), c.device), c.names);
  }
}

class DeviceSchedulesTest : public ::testing::Test {
 protected:
  // Order matters: the private bus must be up before the service starts, and the client can only
  // connect once the service is running.
  void SetUp() override {
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    const platform::Status started = service_.Start();
    ASSERT_TRUE(started.ok()) << service_.Output();
    auto client = ScheduleProgramClient::Connect();
    ASSERT_TRUE(client.ok()) << client.error().message;
    client_ = std::move(*client);
  }

  // Each schedule is a daily one at the given hour, with the device set afterwards. Both the call
  // itself and the service's result code must succeed, and a refusal prints the service's nErr.
  void Add(const std::string& id, const std::string& device, int hour) {
    auto box = testing::DailyBox(id, hour, 0, 30);
    wire::SetText(box.device, device);
    const auto added = client_->AddScheduleProgram2(box);
    ASSERT_TRUE(added.ok());
    ASSERT_EQ(added->hr, platform::S_OK) << id << " nErr " << added->nErr;
  }

  // Reads every schedule by index from 0 to the reported count; a failed count yields an empty
  // list and replies without a record are skipped. Sorting makes the comparisons independent of
  // the order the service keeps.
  std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    const auto count = client_->GetScheduleProgramNum();
    for (std::int32_t i = 0; count.ok() && i < count->nNum; ++i) {
      const auto reply = client_->GetScheduleProgramEx2(i);
      if (reply.ok() && reply->box) ids.push_back(wire::GetText(reply->box->ID));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  testing::TempDir folder_;
  // Members are built in declaration order, so this comma expression points the locations at the
  // temporary folder before the bus and the service are constructed.
  bool located_ = (testing::UseLocationsIn(folder_.path()), true);
  testing::PrivateBus bus_;
  testing::ServiceProcess service_;
  std::unique_ptr<ScheduleProgramClient> client_;
};

TEST_F(DeviceSchedulesTest, RemovesEveryScheduleOfTheDeviceAndNoOther) {
  const std::string longName(300, 'L');
  // Neighbours of the same device: removing by index would skip one.
  Add("SI_1", "Cable", 1);
  Add("SI_2", "Cable", 2);
  // Differs only in letter case, so it must be removed with the two "Cable" schedules around it.
  Add("SI_3", "CABLE", 3);
  Add("SI_4", "Sat", 4);
  Add("SI_5", "Cable", 5);
  Add("SI_6", longName, 6);
  // Shares the prefix "Cable" but is longer, so it must survive.
  Add("SI_7", "Cable2", 7);

  auto removed = RemoveDeviceSchedules(*client_, "Cable");
  ASSERT_TRUE(removed.ok()) << removed.error().message;
  // Sorted because the test does not rely on the order in which removals are reported.
  std::sort(removed->removed.begin(), removed->removed.end());
  EXPECT_EQ(removed->removed, (std::vector<std::string>{"SI_1", "SI_2", "SI_3", "SI_5"}));
  EXPECT_TRUE(removed->failed.empty());
  EXPECT_EQ(Ids(), (std::vector<std::string>{"SI_4", "SI_6", "SI_7"}));

  // On a connection of its own.
  removed = RemoveDeviceSchedules(longName);
  ASSERT_TRUE(removed.ok()) << removed.error().message;
  EXPECT_EQ(removed->removed, std::vector<std::string>{"SI_6"});
  EXPECT_EQ(Ids(), (std::vector<std::string>{"SI_4", "SI_7"}));

  // A device without schedules removes nothing.
  removed = RemoveDeviceSchedules(*client_, "Attic");
  ASSERT_TRUE(removed.ok());
  EXPECT_TRUE(removed->removed.empty());
  EXPECT_EQ(Ids(), (std::vector<std::string>{"SI_4", "SI_7"}));
}

// The client is dropped and the service stopped and awaited, so the removal must fail; the 5 s
// call timeout bounds how long the attempt waits for a service that is gone.
TEST_F(DeviceSchedulesTest, WithoutTheServiceItIsAnError) {
  client_.reset();
  service_.Terminate();
  ASSERT_TRUE(service_.WaitForExit(20s).has_value());
  ClientOptions options;
  options.callTimeout = 5s;
  const auto removed = RemoveDeviceSchedules("Cable", options);
  ASSERT_FALSE(removed.ok());
  EXPECT_NE(removed.error().message.find("schedule service not reached"), std::string::npos)
      << removed.error().message;
}

}  // namespace
}  // namespace quorvane::automation
