// The device list: choosing the current box, removing one after the
// question (with its schedules, through the real service on a private
// bus), and adding one through the wizard.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/settings/DeviceRegistry.h"
#include "interface/client/ScheduleProgramClient.h"
#include "tests/service/automation/AutomationTestSupport.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/PrivateBus.h"
#include "tests/wizard/learning/LearningWorld.h"
#include "wizard/devicelist/DeviceManager.h"

namespace quorvane::wizard {
namespace {

using testing::IsolatedFolder;
using testing::ScriptedPrompts;

// The exact question the remove click must show. Tests compare the prompt texts against a
// one-element list, so one remove click asks this once and nothing else.
constexpr char kRemoveQuestion[] =
    "Please note that all schedules related to this device will also be deleted. Remove this device from the list? ";

// Records each device name it is asked about and reports 1 for any name without failing. Tests can
// then check which device's schedules the list asked to drop without a running service.
class RecordingRemover final : public ScheduleRemover {
 public:
  platform::Result<int> RemoveSchedulesOf(std::string_view device) override {
    removed.emplace_back(device);
    return 1;
  }
  // Names in call order. Tests clear it before each case.
  std::vector<std::string> removed;
};

class DeviceManagerTest : public ::testing::Test {
 protected:
  // Registers an entry named `name` with brand "User Defined" and key file "/keys/<name>.txt". The
  // ASSERT inside this void helper returns only from the helper, so a failed registration is
  // reported but the calling test keeps running.
  void Register(const std::string& name) {
    DeviceEntry entry;
    entry.brandName = "User Defined";
    entry.modelName = name;
    entry.modelFile = "/keys/" + name + ".txt";
    ASSERT_TRUE(DeviceRegistry(store).RegisterDevice(entry, false));
  }

  // Each list is wired to the fixture's store, texts, prompts and recorder. Fill runs before the
  // list is returned, so its rows show the registry as it is at this call. An empty `startWizard`
  // gives a list with no wizard callback.
  std::unique_ptr<DeviceManager> MakeList(std::function<bool()> startWizard = {}) {
    auto list = std::make_unique<DeviceManager>(
        DeviceManager::Services{store, texts, prompts, &remover, std::move(startWizard)});
    list->Fill();
    return list;
  }

  static std::vector<std::string> Names(const DeviceManager& list) {
    std::vector<std::string> names;
    for (const auto& row : list.rows()) names.push_back(row.name);
    return names;
  }
  // Collects `markImage` row by row. The tests expect 2 on the current row and 1 elsewhere, e.g.
  // {1, 1, 2} with the third row current.
  static std::vector<int> Marks(const DeviceManager& list) {
    std::vector<int> marks;
    for (const auto& row : list.rows()) marks.push_back(row.markImage);
    return marks;
  }
  // An absent `Device` value reads as "", the same as an empty one.
  std::string Current() const { return store.ReadString(Hive::CurrentUser, kDeviceKeyPath, "Device").value_or(""); }

  IsolatedFolder folder;
  // Members are built in declaration order, so `store` exists before `texts` is built from it.
  SettingsStore store;
  LanguageTable texts{store};
  ScriptedPrompts prompts;
  RecordingRemover remover;
};

// With no rows, row 0 in every column and row -1 must show no prompt and call no remover.
TEST_F(DeviceManagerTest, NoDevicesGiveAnEmptyListWhereClicksDoNothing) {
  auto list = MakeList();
  EXPECT_TRUE(list->rows().empty());
  EXPECT_EQ(list->currentRow(), -1);
  for (int column : {0, 1, 2}) list->Click(0, column);
  list->Click(-1, 0);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_TRUE(remover.removed.empty());
  EXPECT_EQ(list->caption(), "Device Manager");
  EXPECT_EQ(list->nameColumnTitle(), "Device Name");
}

TEST_F(DeviceManagerTest, TheMarkColumnMakesABoxCurrent) {
  for (const char* name : {"Alpha", "Beta", "Gamma"}) Register(name);  // Gamma is current
  auto list = MakeList();
  ASSERT_EQ(Names(*list), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(Marks(*list), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(list->currentRow(), 2);

  // `current` is the expected `Device` value after the click; `selected` is the expected selected
  // row.
  struct ClickCase {
    int row, column;
    std::string current;
    int selected;
  };
  // All cases run on the same list, each starting from the state the previous one left. The name
  // column only selects row 0 (Gamma stays current). The box column makes Alpha current. Row -1
  // keeps selection 0. Row 1 makes Beta current, and a second click on it changes nothing.
  for (const ClickCase& c : std::vector<ClickCase>{{0, 1, "Gamma", 0},   // the name: nothing but the selection
                                                   {0, 0, "Alpha", 0},   // the box: current
                                                   {-1, 0, "Alpha", 0},  // beside the rows: selection stays
                                                   {1, 0, "Beta", 1},
                                                   {1, 0, "Beta", 1}}) {  // already current
    list->Click(c.row, c.column);
    EXPECT_EQ(Current(), c.current) << c.row << "/" << c.column;
    EXPECT_EQ(list->selectedRow(), c.selected);
    // `currentRow` must always point at the row whose name equals `Device`.
    EXPECT_EQ(list->rows()[static_cast<std::size_t>(list->currentRow())].name, c.current);
  }
  EXPECT_EQ(Marks(*list), (std::vector<int>{1, 2, 1}));
  EXPECT_TRUE(prompts.shown.empty());
}

// One remove click: `devices` are registered in order, `current` is written to `Device`, and row
// `removeRow` is clicked in the remove column. The scripted prompt answers `answer`.
struct RemoveCase {
  const char* name;
  std::vector<std::string> devices;
  std::string current;
  int removeRow;
  bool answer;
  std::vector<std::string> rowsAfter;
  std::string currentAfter;  // `Device` afterwards
  int currentRowAfter;
};

TEST_F(DeviceManagerTest, RemovingAsksAndKeepsACurrentDevice) {
  // Example: removing Alpha from Alpha, Beta, Gamma while Gamma is current leaves Beta, Gamma, so
  // the current row moves from 2 to 1. Removing the only device leaves no rows and current row -1,
  // while `Device` still reads Alpha.
  const std::vector<RemoveCase> cases = {
      {"the current device at row 0 makes the next one current",
       {"Alpha", "Beta"},
       "Alpha",
       0,
       true,
       {"Beta"},
       "Beta",
       0},
      {"a row above the current keeps the same device current",
       {"Alpha", "Beta", "Gamma"},
       "Gamma",
       0,
       true,
       {"Beta", "Gamma"},
       "Gamma",
       1},
      {"a row below the current", {"Alpha", "Beta", "Gamma"}, "Alpha", 2, true, {"Alpha", "Beta"}, "Alpha", 0},
      {"the current one at the end: the one before", {"Alpha", "Beta"}, "Beta", 1, true, {"Alpha"}, "Alpha", 0},
      {"the only device: Device keeps its name", {"Alpha"}, "Alpha", 0, true, {}, "Alpha", -1},
      {"No keeps everything", {"Alpha", "Beta"}, "Alpha", 0, false, {"Alpha", "Beta"}, "Alpha", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Always deletes the subkey at index 0, because each deletion shifts the rest down. The loop
    // ends when enumeration finds nothing.
    while (auto name = store.EnumerateSubkeys(Hive::CurrentUser, kDeviceKeyPath, 0)) {
      ASSERT_TRUE(store.DeleteKey(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\" + *name));
    }
    for (const auto& name : c.devices) Register(name);
    // Written after the registrations, so it overrides whatever they set as current.
    ASSERT_TRUE(store.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", c.current));
    prompts.shown.clear();
    // One scripted answer per case; the remove click consumes it.
    prompts.answers = {c.answer};
    remover.removed.clear();

    auto list = MakeList();
    // Taken before the click, because the click may remove that row.
    const std::string removed = c.devices[static_cast<std::size_t>(c.removeRow)];
    list->Click(c.removeRow, DeviceManager::kColumnRemove);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{kRemoveQuestion}));
    EXPECT_EQ(Names(*list), c.rowsAfter);
    EXPECT_EQ(Current(), c.currentAfter);
    EXPECT_EQ(list->currentRow(), c.currentRowAfter);
    // `Count` must equal the rows left.
    EXPECT_EQ(store.ReadDword(Hive::CurrentUser, kDeviceKeyPath, "Count"),
              static_cast<std::uint32_t>(c.rowsAfter.size()));
    // The remover is called only on a yes, and only with the removed name.
    EXPECT_EQ(remover.removed, c.answer ? std::vector<std::string>{removed} : std::vector<std::string>{});
    // The list shows what the registry holds.
    auto reread = MakeList();
    EXPECT_EQ(Names(*reread), c.rowsAfter);
    EXPECT_EQ(Marks(*reread), Marks(*list));
  }
}

// "alpha" and "Alpha" differ only in case. Current row -1 shows the match with `Device` is
// case-sensitive, and without a current row the remove click asks nothing.
TEST_F(DeviceManagerTest, NoCurrentDeviceMeansNoRemoval) {
  Register("Alpha");
  ASSERT_TRUE(store.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", "alpha"));  // case differs
  auto list = MakeList();
  EXPECT_EQ(list->currentRow(), -1);
  list->Click(0, DeviceManager::kColumnRemove);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"Alpha"}));
}

TEST_F(DeviceManagerTest, AddRunsTheWizardAndShowsTheNewBoxCurrent) {
  Register("Alpha");
  bool asked = false;
  // The callback registers Cable at once and returns true. The list must then show Cable, marked
  // current, straight after `Add`.
  auto list = MakeList([&] {
    asked = true;
    Register("Cable");  // what the wizard's Finish does
    return true;
  });
  list->Add();
  EXPECT_TRUE(asked);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"Alpha", "Cable"}));
  EXPECT_EQ(Marks(*list), (std::vector<int>{1, 2}));

  // A wizard that finishes later is seen when the list is active again.
  auto later = MakeList([] { return true; });
  // The callback returns true but registers nothing. Dish appears only on the next `Activated`,
  // and Extra is not picked up by a second `Activated`.
  later->Add();
  Register("Dish");
  EXPECT_EQ(later->rows().size(), 2u);
  later->Activated();
  EXPECT_EQ(Names(*later), (std::vector<std::string>{"Alpha", "Cable", "Dish"}));
  Register("Extra");
  later->Activated();  // only once per Add
  EXPECT_EQ(later->rows().size(), 3u);

  // Without the tray nothing happens.
  auto none = MakeList([] { return false; });
  // A false return means `Activated` does not reload. The four rows are Alpha, Cable, Dish and
  // Extra, all registered before this list was filled.
  none->Add();
  none->Activated();
  EXPECT_EQ(none->rows().size(), 4u);
}

TEST(DeviceManagerFit, MarkColumnFillsTheRest) {
  struct FitCase {
    int list, name, remove;
    bool fits;
    int present;
    std::optional<int> width;
  };
  // From a 500-wide list with name 430 and remove 30, 40 are left. The result is 35 when `fits` is
  // true and 18 when false. It is nullopt when it would equal `present`, and also at 460 (0 left)
  // and 450 (below zero).
  for (const FitCase& c : std::vector<FitCase>{{500, 430, 30, true, 0, 35},
                                               {500, 430, 30, false, 0, 18},
                                               {500, 430, 30, true, 35, std::nullopt},  // unchanged
                                               {460, 430, 30, true, 0, std::nullopt},   // nothing left
                                               {450, 430, 30, false, 0, std::nullopt}}) {
    EXPECT_EQ(DeviceManager::FitMarkColumn(c.list, c.name, c.remove, c.fits, c.present), c.width)
        << c.list << " " << c.fits << " " << c.present;
  }
}

// The schedules of a removed box go through the service.
class ServiceRemovalTest : public ::testing::Test {
 protected:
  // The bus must be up before the service starts, so the service is reached on the private bus.
  // Its output is printed if start fails.
  void SetUp() override {
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    ASSERT_TRUE(service_.Start().ok()) << service_.Output();
  }

  // Destroyed in reverse order: `service_`, then `bus_`, then `folder_`.
  IsolatedFolder folder_;
  quorvane::testing::PrivateBus bus_;
  quorvane::testing::ServiceProcess service_;
};

TEST_F(ServiceRemovalTest, OnlyTheSchedulesNamingTheDeviceGo) {
  auto client = automation::ScheduleProgramClient::Connect({automation::BusChoice::kAuto, std::chrono::seconds(20)});
  ASSERT_TRUE(client.ok()) << client.error().message;
  struct Schedule {
    const char* id;
    const char* device;
    int hour;
  };
  // Device names Box1, Other, box1 and Box10. Two removals shows the match ignores case (Box1,
  // box1) but needs the whole name (Box10 stays).
  for (const Schedule& s :
       std::vector<Schedule>{{"SI_A", "Box1", 6}, {"SI_B", "Other", 8}, {"SI_C", "box1", 10}, {"SI_D", "Box10", 12}}) {
    auto box = quorvane::testing::DailyBox(s.id, s.hour, 0, 30);
    wire::SetText(box.device, s.device);
    ASSERT_EQ((*client)->AddScheduleProgram2(box)->hr, platform::S_OK) << s.id;
  }

  ServiceScheduleRemover remover({automation::BusChoice::kAuto, std::chrono::seconds(20)});
  const auto removed = remover.RemoveSchedulesOf("Box1");
  ASSERT_TRUE(removed.ok()) << removed.error().message;
  EXPECT_EQ(*removed, 2);

  std::vector<std::string> left;
  const auto count = (*client)->GetScheduleProgramNum();
  ASSERT_TRUE(count.ok());
  // Reads the IDs at indexes 0 to count-1, so `left` keeps the service's order.
  for (int i = 0; i < count->nNum; ++i) {
    const auto reply = (*client)->GetScheduleProgramEx2(i);
    ASSERT_TRUE(reply.ok() && reply->box);
    left.push_back(wire::GetText(reply->box->ID));
  }
  EXPECT_EQ(left, (std::vector<std::string>{"SI_B", "SI_D"}));

  // Nothing names it any more: nothing to do.
  EXPECT_EQ(remover.RemoveSchedulesOf("Box1").value(), 0);
}

// No service runs on this bus, so the remover, given a 5 s timeout, must return an error instead
// of a count.
TEST(ServiceRemovalWithoutService, ReportsThatTheServiceWasNotReached) {
  IsolatedFolder folder;
  quorvane::testing::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  ServiceScheduleRemover remover({automation::BusChoice::kAuto, std::chrono::seconds(5)});
  const auto removed = remover.RemoveSchedulesOf("Box1");
  EXPECT_FALSE(removed.ok());
}

}  // namespace
}  // namespace quorvane::wizard
