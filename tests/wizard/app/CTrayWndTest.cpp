// The tray window's decisions: the icon callback, the wizard requests, the
// menu and its commands, opening the scheduler and the media player, and
// what it sets up at creation.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/lang/LanguageKeys.h"
#include "common/settings/DeviceRegistry.h"
#include "common/settings/SettingsStore.h"
#include "interface/windows/ProgramWindows.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"
#include "tests/wizard/app/RecordingWindow.h"
#include "wizard/sheet/MediaCenterWindow.h"
#include "wizard/tray/CTrayWnd.h"
#include "wizard/tray/TrayMessages.h"

namespace quorvane::wizard {
namespace {

using platform::WindowMessage;

// FakeHost stands in for the tray's host. The flags decide what HasOpenWizard, HasOpenDeviceList
// and the Run calls answer, and every action the tray asks for is appended to calls as a short
// label, so a test can compare the exact order of requests against a list of strings.
struct FakeHost final : CTrayWnd::Host {
  bool wizardOpen = false;
  bool deviceListOpen = false;
  bool canBuild = true;
  std::vector<std::string> calls;

  bool HasOpenWizard() const override { return wizardOpen; }
  void FocusWizard() override { calls.push_back("focus wizard"); }
  bool HasOpenDeviceList() const override { return deviceListOpen; }
  void FocusDeviceList() override { calls.push_back("focus device list"); }
  void ShowMenu() override { calls.push_back("menu"); }
  // Only kMediaCenter is recorded as "wizard mce" and any other mode as "wizard normal". The
  // result reports canBuild, so a test could make the build fail.
  bool RunWizard(LaunchMode mode) override {
    calls.push_back(mode == LaunchMode::kMediaCenter ? "wizard mce" : "wizard normal");
    return canBuild;
  }
  bool RunDeviceList() override {
    calls.push_back("device list");
    return canBuild;
  }
  void AddIcon() override { calls.push_back("add icon"); }
  void RemoveIcon() override { calls.push_back("remove icon"); }
  void Quit() override { calls.push_back("quit"); }
};

// AskYesNo always answers no, and each ShowOk text is kept in shown, in order, so a test sees
// which message boxes the tray would have shown.
struct RecordingPrompts final : WizardPrompts {
  std::vector<std::string> shown;
  bool AskYesNo(const std::string&) override { return false; }
  void ShowOk(const std::string& text) override { shown.push_back(text); }
};

// Starting programs is the platform's; here only what would be started counts.
struct RecordingStarter final : platform::ProgramStarter {
  std::vector<std::string> started;
  // Only the path is recorded. The arguments are ignored and the result is always success, so the
  // tests check which program would start, not how.
  platform::Status Start(const std::string& path, const std::vector<std::string>&) override {
    started.push_back(path);
    return platform::Status::Ok();
  }
};

// The LocalMachine key whose AppPath value the play-media test writes or deletes before each tray
// is created.
constexpr std::string_view kTotalMediaKey = "SOFTWARE\\ArcSoft\\TotalMedia Extreme\\2.0";

// Members are built in declaration order. The folder comes first, then located_, then the bus and
// the store, and tray_ comes last so that it can hold references to the host, store, prompts and
// starter declared above it.
class CTrayWndTest : public ::testing::Test {
 protected:
  // Stops the test at once if the private bus could not be started, and prints its error.
  void SetUp() override { ASSERT_TRUE(bus_.ok()) << bus_.error(); }

  testing::TempDir folder_;
  // The comma expression runs UseLocationsIn on the folder's path while the members are being
  // initialised, before bus_ and store_ are constructed, and stores true.
  bool located_ = (testing::UseLocationsIn(folder_.path()), true);
  testing::PrivateBus bus_;
  SettingsStore store_;
  FakeHost host_;
  RecordingPrompts prompts_;
  RecordingStarter starter_;
  // Create is never called on tray_. The tests that depend on what happens at creation build their
  // own CTrayWnd.
  CTrayWnd tray_{host_, store_, prompts_, starter_};
};

// Each case sets which windows are open, sends one WM_TRAY_ICON with the mouse message in lParam,
// and expects the exact host calls. An open wizard wins over an open device list, so {true, true,
// right up} gives only "focus wizard". With nothing open, only right button up shows the menu.
TEST_F(CTrayWndTest, TheIconOnlyBringsAnOpenWizardOrDeviceListForward) {
  const struct {
    bool wizard;
    bool deviceList;
    std::int64_t mouse;
    std::vector<std::string> calls;
  } cases[] = {
      {false, false, kMouseRightButtonUp, {"menu"}},
      {false, false, kMouseLeftDoubleClick, {}},  // opens the scheduler (below)
      {false, false, 0x0202, {}},                 // left button up
      {false, false, 0x0201, {}},                 // left button down
      {true, false, kMouseRightButtonUp, {"focus wizard"}},
      {true, false, kMouseLeftDoubleClick, {"focus wizard"}},
      {true, false, 0x0202, {"focus wizard"}},
      {false, true, kMouseRightButtonUp, {"focus device list"}},
      {false, true, kMouseLeftDoubleClick, {"focus device list"}},
      {true, true, kMouseRightButtonUp, {"focus wizard"}},
  };
  for (const auto& c : cases) {
    // Cleared each round so that every case is judged only on what its own message caused.
    host_.calls.clear();
    host_.wizardOpen = c.wizard;
    host_.deviceListOpen = c.deviceList;
    tray_.HandleMessage({WM_TRAY_ICON, 0, c.mouse});
    EXPECT_EQ(host_.calls, c.calls) << c.wizard << c.deviceList << " mouse " << c.mouse;
  }
  EXPECT_TRUE(starter_.started.empty());  // no AppPath: nothing to start
}

TEST_F(CTrayWndTest, StartingTheWizardMinimisesMediaCenterAndRunsOneWizardInTheRequestedMode) {
  // Registers a window under the media-center class and title so that the tray can find it and
  // post to it.
  testing::RecordingWindow mediaCenter(kMediaCenterClass, kMediaCenterTitle);
  ASSERT_TRUE(mediaCenter.ok());
  // The wizard runs in media-center mode only for wParam 1. Both 2 and 0xFFFFFFFF give "wizard
  // normal", and an open wizard is only focused, whatever the mode.
  const struct {
    bool open;
    std::uint64_t wParam;
    std::vector<std::string> calls;
  } cases[] = {
      {false, 0, {"wizard normal"}},
      {false, 1, {"wizard mce"}},
      {false, 2, {"wizard normal"}},
      {false, 0xFFFFFFFFull, {"wizard normal"}},
      {true, 0, {"focus wizard"}},
      {true, 1, {"focus wizard"}},
  };
  for (const auto& c : cases) {
    host_.calls.clear();
    host_.wizardOpen = c.open;
    tray_.HandleMessage({WM_START_WIZARD, c.wParam, 0});
    EXPECT_EQ(host_.calls, c.calls) << c.open << " wParam " << c.wParam;
  }
  // Media Center is minimised on every request, also when a wizard runs.
  const auto& received = mediaCenter.WaitFor(std::size(cases));
  // The minimise posts arrive on the window's side, so the test waits for one per case, six here,
  // before checking that each is WM_SYSCOMMAND with SC_MINIMIZE.
  ASSERT_EQ(received.size(), std::size(cases));
  for (const WindowMessage& m : received) {
    EXPECT_EQ(m.message, WM_SYSCOMMAND);
    EXPECT_EQ(m.wParam, SC_MINIMIZE);
  }
  // The scheduler's own request when no device is registered is the same message.
  EXPECT_EQ(WM_START_WIZARD, 0x0465u);  // what the scheduler posts when no box is taught
}

// Even with deviceListOpen set, WM_FOCUS_WIZARD never focuses the device list. It focuses only an
// open wizard.
TEST_F(CTrayWndTest, FocusRequestsReachOnlyAnOpenWizard) {
  for (bool open : {false, true}) {
    host_.calls.clear();
    host_.wizardOpen = open;
    host_.deviceListOpen = true;
    tray_.HandleMessage({WM_FOCUS_WIZARD, 0, 0});
    EXPECT_EQ(host_.calls, open ? std::vector<std::string>{"focus wizard"} : std::vector<std::string>{});
  }
}

TEST_F(CTrayWndTest, TheSchedulerIsBroughtForwardWhenItRunsAndStartedOtherwise) {
  // The scheduler's folder is the AppPath value under kQuorvaneKeyPath. This one already ends in a
  // separator, so the scheduler's file name is appended directly.
  ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, kQuorvaneKeyPath, "AppPath", "/opt/quorvane/bin/"));
  // Three ways to ask: the menu entry, a double click, the finish page's message.
  const WindowMessage requests[] = {
      {WM_COMMAND, kCommandScheduleRecord, 0},
      {WM_TRAY_ICON, 0, kMouseLeftDoubleClick},
      {WM_OPEN_SCHEDULER, 0, 0},
  };
  // No scheduler window exists yet, so each of the three requests starts the program once, and
  // three identical paths are expected.
  for (const WindowMessage& request : requests) tray_.HandleMessage(request);
  EXPECT_EQ(starter_.started, std::vector<std::string>(3, "/opt/quorvane/bin/Velmora Scheduler"));

  starter_.started.clear();
  {
    // A window of the class with a title is not the scheduler's.
    testing::RecordingWindow titled(windows::kSchedulerClass, "Velmora Scheduler");
    ASSERT_TRUE(titled.ok());
    // The titled window is passed over: the program is started once, and the window receives
    // nothing.
    tray_.HandleMessage({WM_OPEN_SCHEDULER, 0, 0});
    EXPECT_EQ(starter_.started.size(), 1u);
    EXPECT_TRUE(titled.Drain().empty());
  }
  starter_.started.clear();
  // A window of the scheduler class with an empty title counts as the running scheduler. Each
  // request is posted to it as WM_SHOW_SCHEDULER, and nothing is started.
  testing::RecordingWindow scheduler(windows::kSchedulerClass, "");
  ASSERT_TRUE(scheduler.ok());
  for (const WindowMessage& request : requests) tray_.HandleMessage(request);
  EXPECT_TRUE(starter_.started.empty());
  const auto& received = scheduler.WaitFor(3);
  ASSERT_EQ(received.size(), 3u);
  for (const WindowMessage& m : received) EXPECT_EQ(m.message, windows::WM_SHOW_SCHEDULER);
}

TEST_F(CTrayWndTest, WithoutAnInstalledSchedulerNothingHappens) {
  // With no AppPath stored, the request is dropped silently: nothing is started and no message box
  // appears.
  tray_.HandleMessage({WM_OPEN_SCHEDULER, 0, 0});
  EXPECT_TRUE(starter_.started.empty());
  EXPECT_TRUE(prompts_.shown.empty());
  // A folder without a separator at its end gets one.
  ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, kQuorvaneKeyPath, "AppPath", "/usr/bin"));
  tray_.HandleMessage({WM_OPEN_SCHEDULER, 0, 0});
  EXPECT_EQ(starter_.started, std::vector<std::string>{"/usr/bin/Velmora Scheduler"});
}

// The player folder is AppPath under kTotalMediaKey. An absent or empty value makes both the menu
// command and WM_OPEN_MEDIA_PLAYER show the not-found text. Otherwise both requests start the same
// player path, with or without a trailing '/' in the stored folder.
TEST_F(CTrayWndTest, PlayMediaStartsThePlayerOrSaysItIsMissing) {
  const struct {
    std::optional<std::string> appPath;
    std::optional<std::string> started;  // none: the box shows
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"/opt/ArcSoft/TotalMedia", "/opt/ArcSoft/TotalMedia/Digital Theatre/uDTStart"},
      {"/opt/ArcSoft/TotalMedia/", "/opt/ArcSoft/TotalMedia/Digital Theatre/uDTStart"},
  };
  for (const auto& c : cases) {
    if (c.appPath) {
      ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, kTotalMediaKey, "AppPath", *c.appPath));
    } else {
      store_.DeleteValue(Hive::LocalMachine, kTotalMediaKey, "AppPath");
    }
    // Each case builds its own host, prompts, starter and tray, so creation reads the value
    // written for that case and the records stay separate.
    FakeHost host;
    RecordingPrompts prompts;
    RecordingStarter starter;
    CTrayWnd tray(host, store_, prompts, starter);
    tray.Create("0409");
    // The path is read once, at creation.
    store_.DeleteValue(Hive::LocalMachine, kTotalMediaKey, "AppPath");
    tray.HandleMessage({WM_COMMAND, kCommandPlayMedia, 0});
    tray.HandleMessage({WM_OPEN_MEDIA_PLAYER, 0, 0});
    if (c.started) {
      EXPECT_EQ(starter.started, std::vector<std::string>(2, *c.started));
      EXPECT_TRUE(prompts.shown.empty());
    } else {
      EXPECT_TRUE(starter.started.empty());
      EXPECT_EQ(prompts.shown, std::vector<std::string>(
                                   2, "TotalMedia player is not found. Please install capture application in advance."));
    }
  }
}

// The first command runs the device list. Once deviceListOpen is true, the second command only
// focuses it.
TEST_F(CTrayWndTest, TheDeviceListRunsOnceAtATime) {
  tray_.HandleMessage({WM_COMMAND, kCommandDeviceManager, 0});
  host_.deviceListOpen = true;
  tray_.HandleMessage({WM_COMMAND, kCommandDeviceManager, 0});
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"device list", "focus device list"}));
}

TEST_F(CTrayWndTest, ExitRemovesTheIconAndEndsTheProgramOnce) {
  // Exit is given three ways: the command message, the close message and a direct OnCommand call.
  // Yet "remove icon" and "quit" appear only once across all three.
  tray_.HandleMessage({WM_COMMAND, kCommandExit, 0});
  tray_.HandleMessage({platform::kCloseMessage, 0, 0});
  tray_.OnCommand(kCommandExit);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"remove icon", "quit"}));
  // Unknown commands and messages do nothing.
  host_.calls.clear();
  // Command 10005 and command 0 are not menu entries, and message 1129 is not one the tray
  // handles, so none of them reaches the host.
  tray_.HandleMessage({WM_COMMAND, 10005, 0});
  tray_.HandleMessage({WM_COMMAND, 0, 0});
  tray_.HandleMessage({1129, 0, 0});
  EXPECT_TRUE(host_.calls.empty());
}

// Create("0407") looks up that code in the country map under LocalMachine. Language under
// CurrentUser is written only when it is absent or empty. An unrecognised mapped value such as
// "rcxyz", or no mapped value at all, gives "rcenu", while an existing "rcfre" is kept.
TEST_F(CTrayWndTest, CreationWritesTheSchedulersDefaultLanguageOnlyWhenItHasNone) {
  const struct {
    std::optional<std::string> current;  // Language before
    std::optional<std::string> mapped;   // the country map's value for 0407
    std::string expected;
  } cases[] = {
      {std::nullopt, "rcger", "rcger"},
      {std::nullopt, "rcfrc", "rcfrc"},
      {std::nullopt, "rcxyz", "rcenu"},
      {std::nullopt, std::nullopt, "rcenu"},
      {"", "rcspa", "rcspa"},
      {"rcfre", "rcger", "rcfre"},
  };
  for (const auto& c : cases) {
    if (c.current) {
      ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage, *c.current));
    } else {
      store_.DeleteValue(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage);
    }
    if (c.mapped) {
      ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, lang_keys::kCountryKey, "0407", *c.mapped));
    } else {
      store_.DeleteValue(Hive::LocalMachine, lang_keys::kCountryKey, "0407");
    }
    FakeHost host;
    CTrayWnd tray(host, store_, prompts_, starter_);
    tray.Create("0407");
    EXPECT_EQ(store_.ReadString(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage), c.expected)
        << c.current.value_or("(none)") << " " << c.mapped.value_or("(none)");
    // Each Create adds the icon exactly once, whatever happened to the language value.
    EXPECT_EQ(host.calls, std::vector<std::string>{"add icon"});
  }
}

TEST_F(CTrayWndTest, TheMenuHasItsEntriesInOrderWithTextsOfTheCurrentLanguage) {
  // Reduces the entries to (command, text) pairs so that the whole menu can be compared in one
  // expectation. The entry with command 0 and empty text sits between Play Media and Exit.
  auto texts = [](const std::vector<TrayMenuEntry>& entries) {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& e : entries) out.emplace_back(e.command, e.text);
    return out;
  };
  EXPECT_EQ(texts(tray_.MenuEntries()), (std::vector<std::pair<int, std::string>>{{10001, "Schedule Record"},
                                                                                 {10002, "Device Manager"},
                                                                                 {10003, "Play Media"},
                                                                                 {0, ""},
                                                                                 {10004, "Exit"}}));
  // With no language file configured, the default texts are used.
  EXPECT_EQ(tray_.SideTitle(), "Velmora");
  EXPECT_EQ(CTrayWnd::Tooltip(), "Velmora Scheduler");

  // A language file of our own: the texts follow it, and an empty side
  // title falls back to the default.
  const std::string langFolder = folder_.File("lang");
  // The language folder lives inside the temporary folder, so it disappears with the test.
  ASSERT_EQ(::mkdir(langFolder.c_str(), 0700), 0);
  // The file is written in binary with CRLF line ends and an empty LAB_VELMORA. Keys it lacks,
  // such as the device manager's, keep their default text.
  std::ofstream(langFolder + "/rcxyz.lng", std::ios::binary)
      << "[LAB]\r\nLAB_SCHEDULE_RECORD=Aufnahme planen\r\nLAB_EXIT=Beenden\r\nLAB_VELMORA=\r\n";
  // LangPath under LocalMachine names the folder, and Language under CurrentUser picks rcxyz.lng.
  // tray_ existed before both were written, yet its texts change, so MenuEntries reads them on
  // each call.
  ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath, langFolder));
  ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage, "rcxyz"));
  const auto entries = tray_.MenuEntries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].text, "Aufnahme planen");
  EXPECT_EQ(entries[1].text, "Device Manager");
  EXPECT_EQ(entries[4].text, "Beenden");
  // The empty LAB_VELMORA falls back to the default side title.
  EXPECT_EQ(tray_.SideTitle(), "Velmora");
}

}  // namespace
}  // namespace quorvane::wizard
