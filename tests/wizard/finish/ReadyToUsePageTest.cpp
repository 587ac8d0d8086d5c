// The finish page: Finish registers the box from the wizard's answers,
// keeps Count right, and in Media Center mode also writes the plug-in's
// keys and files instead of starting the scheduler.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/settings/DeviceRegistry.h"
#include "platform/base/Utf16.h"
#include "tests/wizard/learning/LearningWorld.h"
#include "wizard/finish/ReadyToUsePage.h"
#include "wizard/sheet/MediaCenterWindow.h"
#include "wizard/tray/TrayMessages.h"

namespace quorvane::wizard {
namespace {

using testing::IsolatedFolder;
using testing::ScriptedPrompts;

constexpr std::string_view kDevice = kDeviceKeyPath;

class ReadyToUsePageTest : public ::testing::Test {
 protected:
  // Creates Quorvane/50001.txt and BoxInfo.xml under the data folder, which the Media Center test
  // expects to be copied. It also fills the sheet with the answers that later tests read back from
  // the registry.
  ReadyToUsePageTest() {
    localAppData = folder.dir.path() + "/data";
    std::filesystem::create_directories(localAppData + "/Quorvane");
    keyFile = localAppData + "/Quorvane/50001.txt";
    std::ofstream(keyFile) << "key file";
    std::ofstream(localAppData + "/Quorvane/BoxInfo.xml") << "catalogue";
    sheet.deviceName = "Cable";
    sheet.brandName = "User Defined";
    sheet.modelFile = keyFile;
    sheet.displayMode = 1;
    sheet.digital = 1;
    sheet.hundredKey = 1;
    sheet.inputType = 0;
    sheet.intervalSpeed = 650;
  }

  // The tray poster keeps only the message id and ignores its other two arguments. Both senders
  // record what they got and report success.
  std::unique_ptr<ReadyToUsePage> MakePage() {
    ReadyToUsePage::Services services{store,
                                      texts,
                                      prompts,
                                      localAppData,
                                      [this](std::uint32_t message, std::uint64_t, std::int64_t) {
                                        trayPosts.push_back(message);
                                        return true;
                                      },
                                      [this](std::uint64_t command) {
                                        mediaCenterCommands.push_back(command);
                                        return true;
                                      }};
    return std::make_unique<ReadyToUsePage>(std::move(services));
  }

  // Missing strings read as "?" and missing numbers as 77. An absent value therefore fails the
  // comparison instead of matching a default.
  DeviceEntry ReadEntry(Hive hive, std::string_view deviceKey, const std::string& name) const {
    const std::string key = std::string(deviceKey) + "\\" + name;
    DeviceEntry entry;
    entry.brandName = store.ReadString(hive, key, "BrandName").value_or("?");
    entry.modelName = store.ReadString(hive, key, "ModelName").value_or("?");
    entry.useDatabase = store.ReadDword(hive, key, "UseDatabase").value_or(77);
    entry.modelFile = store.ReadString(hive, key, "ModelFile").value_or("?");
    entry.displayMode = store.ReadDword(hive, key, "DisplayMode").value_or(77);
    entry.digital = store.ReadDword(hive, key, "Digital").value_or(77);
    entry.hundredKey = store.ReadDword(hive, key, "HundredKey").value_or(77);
    entry.inputType = store.ReadDword(hive, key, "InputType").value_or(77);
    entry.intervalSpeed = store.ReadDword(hive, key, "IntervalSpeed").value_or(77);
    return entry;
  }

  // Built from the current sheet through `EntryOf` with only the model name changed, so earlier
  // entries share all other fields with the sheet.
  void Register(const std::string& name) {
    DeviceEntry entry = ReadyToUsePage::EntryOf(sheet);
    entry.modelName = name;
    ASSERT_TRUE(DeviceRegistry(store, localAppData).RegisterDevice(entry, false));
  }

  IsolatedFolder folder;
  SettingsStore store;
  LanguageTable texts{store};
  ScriptedPrompts prompts;
  std::string localAppData;
  std::string keyFile;
  WizardSheetData sheet;
  std::vector<std::uint32_t> trayPosts;
  std::vector<std::uint64_t> mediaCenterCommands;
};

TEST_F(ReadyToUsePageTest, FirstRegistrationMakesTheBoxCurrentAndStartsTheScheduler) {
  auto page = MakePage();
  EXPECT_EQ(page->OnSetActive(sheet), kButtonBack | kButtonFinish);
  EXPECT_TRUE(page->scheduleOptionShown());
  EXPECT_TRUE(page->scheduleNow());
  ASSERT_TRUE(page->OnWizardFinish(sheet));

  EXPECT_EQ(store.ReadDword(Hive::CurrentUser, kDevice, "Count"), 1u);
  EXPECT_EQ(store.ReadString(Hive::CurrentUser, kDevice, "Device"), "Cable");
  // The constructor's sheet values read back, with `UseDatabase` 0.
  const DeviceEntry expected{"User Defined", "Cable", 0, keyFile, 1, 1, 1, 0, 650};
  EXPECT_EQ(ReadEntry(Hive::CurrentUser, kDevice, "Cable"), expected);
  // The schedule option is on by default, so Finish posts `WM_OPEN_SCHEDULER` exactly once.
  EXPECT_EQ(trayPosts, (std::vector<std::uint32_t>{WM_OPEN_SCHEDULER}));
  EXPECT_TRUE(mediaCenterCommands.empty());
  EXPECT_FALSE(store.KeyExists(Hive::LocalMachine, kPluginDeviceKeyPath));
  EXPECT_TRUE(prompts.shown.empty());
}

struct CountCase {
  const char* name;
  std::vector<std::string> existing;
  // Count as found before Finish: nothing keeps what registering wrote,
  // a number overwrites it, -1 removes it.
  std::optional<int> storedCount;
  std::uint32_t count;
  std::string entryKey;  // the subkey that holds the entry afterwards
};

TEST_F(ReadyToUsePageTest, CountIsRebuiltFromTheEntries) {
  // Traces: a stored 5 over A, B, C becomes 4 once Cable is added. An existing "cable" is reused,
  // keeping Count at 2 and the key's lower case. With Count deleted over A and B, Finish leaves 1.
  const std::vector<CountCase> cases = {
      {"first box", {}, std::nullopt, 1, "Cable"},
      {"a second box", {"Sat"}, std::nullopt, 2, "Cable"},
      {"Cable over cable keeps Count and the key's letter case", {"cable", "Sat"}, std::nullopt, 2, "cable"},
      {"a wrong Count is rebuilt", {"A", "B", "C"}, 5, 4, "Cable"},
      {"no Count: one", {"A", "B"}, -1, 1, "Cable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    while (auto name = store.EnumerateSubkeys(Hive::CurrentUser, kDevice, 0)) {
      ASSERT_TRUE(store.DeleteKey(Hive::CurrentUser, std::string(kDevice) + "\\" + *name));
    }
    (void)store.DeleteValue(Hive::CurrentUser, kDevice, "Count");
    for (const auto& name : c.existing) Register(name);
    // A value of 0 or more is written, -1 deletes Count, and nullopt leaves what registering
    // wrote.
    if (c.storedCount && *c.storedCount >= 0) {
      ASSERT_TRUE(store.WriteDword(Hive::CurrentUser, kDevice, "Count", static_cast<std::uint32_t>(*c.storedCount)));
    } else if (c.storedCount) {
      ASSERT_TRUE(store.DeleteValue(Hive::CurrentUser, kDevice, "Count"));
    }

    // Changed after the registrations, so reading 1500 proves Finish overwrote an existing entry.
    sheet.intervalSpeed = 1500;
    auto page = MakePage();
    (void)page->OnSetActive(sheet);
    ASSERT_TRUE(page->OnWizardFinish(sheet));
    EXPECT_EQ(store.ReadDword(Hive::CurrentUser, kDevice, "Count"), c.count);
    EXPECT_EQ(store.ReadString(Hive::CurrentUser, kDevice, "Device"), "Cable");
    std::vector<std::string> matching;
    // Collects every subkey equal to Cable ignoring case. Exactly one must exist, so Finish never
    // adds a second one that differs only in case.
    for (std::uint32_t i = 0; auto name = store.EnumerateSubkeys(Hive::CurrentUser, kDevice, i); ++i) {
      if (platform::EqualsIgnoringCase(*name, "Cable")) matching.push_back(*name);
    }
    EXPECT_EQ(matching, (std::vector<std::string>{c.entryKey}));
    EXPECT_EQ(ReadEntry(Hive::CurrentUser, kDevice, c.entryKey).intervalSpeed, 1500u);
    EXPECT_EQ(ReadEntry(Hive::CurrentUser, kDevice, c.entryKey).modelName, "Cable");
  }
}

// The option is cleared after `OnSetActive`. Finish still makes Cable current but posts nothing.
TEST_F(ReadyToUsePageTest, UncheckedOptionDoesNotStartTheScheduler) {
  auto page = MakePage();
  (void)page->OnSetActive(sheet);
  page->SetScheduleNow(false);
  ASSERT_TRUE(page->OnWizardFinish(sheet));
  EXPECT_TRUE(trayPosts.empty());
  EXPECT_EQ(store.ReadString(Hive::CurrentUser, kDevice, "Device"), "Cable");
}

// The plug-in entry points at the copy in the plug-in folder, while the user's entry keeps the
// original key file path. `IRLLock` is 0 under both LocalMachine keys.
TEST_F(ReadyToUsePageTest, MediaCenterLaunchHidesTheOptionAndWritesThePluginKeys) {
  sheet.launchMode = LaunchMode::kMediaCenter;
  auto page = MakePage();
  EXPECT_EQ(page->OnSetActive(sheet), kButtonBack | kButtonFinish);
  EXPECT_FALSE(page->scheduleOptionShown());
  EXPECT_FALSE(page->scheduleNow());
  ASSERT_TRUE(page->OnWizardFinish(sheet));

  EXPECT_TRUE(trayPosts.empty());
  EXPECT_EQ(mediaCenterCommands, (std::vector<std::uint64_t>{SC_RESTORE}));
  const std::string pluginFolder = localAppData + "/Velmora Plug-in";
  EXPECT_EQ(store.ReadDword(Hive::LocalMachine, kPluginDeviceKeyPath, "Count"), 1u);
  EXPECT_EQ(store.ReadString(Hive::LocalMachine, kPluginDeviceKeyPath, "Device"), "Cable");
  const DeviceEntry plugin{"User Defined", "Cable", 0, pluginFolder + "/50001.txt", 1, 1, 1, 0, 650};
  EXPECT_EQ(ReadEntry(Hive::LocalMachine, kPluginDeviceKeyPath, "Cable"), plugin);
  EXPECT_EQ(ReadEntry(Hive::CurrentUser, kDevice, "Cable").modelFile, keyFile);
  EXPECT_EQ(store.ReadDword(Hive::LocalMachine, kPluginDeviceKeyPath, "IRLLock"), 0u);
  EXPECT_EQ(store.ReadDword(Hive::LocalMachine, kDevice, "IRLLock"), 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(pluginFolder + "/50001.txt"));
  EXPECT_TRUE(std::filesystem::is_regular_file(pluginFolder + "/BoxInfo.xml"));
}

TEST_F(ReadyToUsePageTest, ANameTheRegistryRefusesKeepsTheWizardOpen) {
  // One name holds a backslash, the separator these tests use to join key paths; the other is 300
  // characters long. For each, Finish must fail, show the one message, leave Count unset and post
  // nothing.
  for (const std::string& name : std::vector<std::string>{"Cable\\Box", std::string(300, 'x')}) {
    SCOPED_TRACE(name.substr(0, 20));
    prompts.shown.clear();
    sheet.deviceName = name;
    auto page = MakePage();
    (void)page->OnSetActive(sheet);
    EXPECT_FALSE(page->OnWizardFinish(sheet));
    EXPECT_EQ(
        prompts.Texts(),
        (std::vector<std::string>{"The set top box could not be registered. Please go back and check its name."}));
    EXPECT_FALSE(store.ReadDword(Hive::CurrentUser, kDevice, "Count").has_value());
    EXPECT_TRUE(trayPosts.empty());
  }
}

// Back moves back; Next is refused.
TEST_F(ReadyToUsePageTest, BackAndTexts) {
  auto page = MakePage();
  const PageMove back = page->OnWizardBack(sheet);
  EXPECT_TRUE(back.allowed);
  EXPECT_EQ(back.step, StepDirection::kBack);
  EXPECT_FALSE(page->OnWizardNext(sheet).allowed);
  EXPECT_EQ(page->titleText(), "Congratulations!");
  EXPECT_EQ(page->finishText(), "Click Finish to close this wizard.");
  EXPECT_EQ(page->scheduleOptionText(), "Create a recording schedule now!");
  EXPECT_EQ(page->dialogId(), 138);
}

}  // namespace
}  // namespace quorvane::wizard
