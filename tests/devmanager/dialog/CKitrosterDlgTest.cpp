// Kitroster's device manager rules: the list, the click rules, the removal
// question and what a removal changes, the width of column 0, and "+"
// through the wizard's tray window or by starting the wizard program.

#include "devmanager/dialog/CKitrosterDlg.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "devmanager/app/CKitrosterApp.h"
#include "interface/client/ScheduleProgramClient.h"
#include "interface/windows/ProgramWindows.h"
#include "platform/debug/DebugOutput.h"
#include "platform/winmsg/WindowEndpoint.h"
#include "tests/service/automation/AutomationTestSupport.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

namespace quorvane::devmanager {
namespace {

using namespace std::chrono_literals;

// Short names for the two state-column images that Marks returns per row.
constexpr int kNot = CKitrosterDlg::kImageNotCurrent;
constexpr int kCur = CKitrosterDlg::kImageCurrent;
constexpr char kRemoveQuestion[] =
    "Please note that all schedules related to this device will also be deleted. Remove this device from the list? ";

// Answers the removal question from a script and keeps what it was asked.
struct ScriptedAnswers final : KitrosterPrompts {
  // Holds everything the box was set up with, so a test can check the text, font height, variant,
  // mode and both button captions of each question asked.
  struct Seen {
    std::string text;
    int fontHeight;
    MessageBoxVariant variant;
    MessageBoxMode mode;
    std::string yes;
    std::string no;
  };
  // Answers are used in order, one per question. Once the script is empty every further question
  // is declined, so an unexpected extra question never removes anything.
  int Run(MessageBoxModel& box) override {
    seen.push_back({box.text(), box.fontHeight(), box.variant(), box.mode(), box.ButtonText(MessageBoxButton::Yes),
                    box.ButtonText(MessageBoxButton::No)});
    const int answer = answers.empty() ? kMessageBoxDeclined : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  }
  std::vector<int> answers;
  std::vector<Seen> seen;
};

// The wizard's tray window of another program: it answers the message
// that starts the wizard on a thread of its own, after `onWizard` ran (the
// wizard registering a box, say).
class TrayWindowThread {
 public:
  // onWizard_ runs before the message is stored, so whatever the callback writes to the store is
  // in place by the time the message shows up in received().
  explicit TrayWindowThread(std::function<void()> onWizard, std::string title = windows::kLearningTrayTitle)
      : onWizard_(std::move(onWizard)) {
    auto registered = platform::WindowEndpoint::Register(
        windows::kLearningTrayClass, std::move(title), [this](const platform::WindowMessage& message) {
          if (onWizard_) onWizard_();
          const std::lock_guard lock(mutex_);
          received_.push_back(message);
          return std::int64_t{0};
        });
    // If registration fails no thread starts and ok() reports false; the destructor then has
    // nothing to join.
    if (!registered) return;
    endpoint_ = std::move(*registered);
    // Handles pending messages, then waits at most 20 ms on the endpoint's descriptor, so stop_ is
    // seen within about one poll timeout; a failing Process ends the thread.
    thread_ = std::thread([this] {
      while (!stop_) {
        if (!endpoint_->Process().ok()) return;
        pollfd watch{endpoint_->Fd(), endpoint_->Events(), 0};
        ::poll(&watch, 1, 20);
      }
    });
  }
  ~TrayWindowThread() {
    // Set before the join so the loop leaves at its next check instead of blocking the destructor.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool ok() const { return endpoint_ != nullptr; }
  // Returns a copy taken under the lock, because the handler appends from the tray thread.
  std::vector<platform::WindowMessage> received() const {
    const std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  std::function<void()> onWizard_;
  std::unique_ptr<platform::WindowEndpoint> endpoint_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  // mutable so the const received() can lock it.
  mutable std::mutex mutex_;
  std::vector<platform::WindowMessage> received_;
};

// Each test gets its own temporary folder, private bus and settings store; dialogs opened by Open
// share that store, the scripted answers and the tray and starter services.
class KitrosterDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus_.ok()) << bus_.error(); }

  // The user's devices as the wizard leaves them, in the store's order
  // (names sort), and `current` as the `Device` value.
  void Devices(const std::vector<std::string>& names, std::optional<std::string> current) {
    // Each name becomes a subkey whose ModelName is the name itself, and Count is the number of
    // names, so {"Cable", "Attic", "Sat"} reads back as Attic, Cable, Sat.
    for (const auto& name : names) {
      ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\" + name, "ModelName", name));
    }
    ASSERT_TRUE(store_.WriteDword(Hive::CurrentUser, kDeviceKeyPath, "Count", static_cast<std::uint32_t>(names.size())));
    if (current) {
      ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", *current));
    }
  }

  // Back to a user without devices, for the next case of a table.
  void ClearDevices() {
    // Index 0 is asked for every time because each delete shifts the next subkey down; once none
    // is left the emptied device key goes too.
    while (const auto name = store_.EnumerateSubkeys(Hive::CurrentUser, kDeviceKeyPath, 0)) {
      ASSERT_TRUE(store_.DeleteKey(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\" + *name));
    }
    if (store_.KeyExists(Hive::CurrentUser, kDeviceKeyPath)) {
      ASSERT_TRUE(store_.DeleteKey(Hive::CurrentUser, kDeviceKeyPath));
    }
  }

  // Each call builds a new dialog over the same store, so a second Open rereads whatever the first
  // one wrote; the default removal is an empty ScheduleRemoval.
  std::unique_ptr<CKitrosterDlg> Open(ScheduleRemoval removal = {}) {
    auto dialog = std::make_unique<CKitrosterDlg>(
        CKitrosterDlg::Services{store_, texts_, answers_, tray_, starter_, std::move(removal)});
    // Called by hand because no real window runs the dialog; this is where the rows get filled.
    dialog->OnInitDialog();
    return dialog;
  }

  static std::vector<std::string> Names(const CKitrosterDlg& dialog) {
    std::vector<std::string> names;
    for (const auto& row : dialog.rows()) names.push_back(row.name);
    return names;
  }
  // Also checks that every row shows the remove image, so each Marks call is a check of column 2
  // as well.
  static std::vector<int> Marks(const CKitrosterDlg& dialog) {
    std::vector<int> marks;
    for (const auto& row : dialog.rows()) {
      EXPECT_EQ(row.removeImage, CKitrosterDlg::kImageRemove) << row.name;
      marks.push_back(row.stateImage);
    }
    return marks;
  }

  // Everything of the user's device key: values and subkeys with theirs.
  std::string Registry() const {
    std::ostringstream out;
    out << "Count=" << store_.ReadDword(Hive::CurrentUser, kDeviceKeyPath, "Count").value_or(999)
        << " Device=" << store_.ReadString(Hive::CurrentUser, kDeviceKeyPath, "Device").value_or("<none>");
    // Lists subkeys until enumeration returns nothing; any change to a value or subkey changes the
    // string, which lets a before/after comparison prove nothing was written.
    for (std::uint32_t i = 0;; ++i) {
      const auto name = store_.EnumerateSubkeys(Hive::CurrentUser, kDeviceKeyPath, i);
      if (!name) break;
      out << " [" << *name << ":"
          << store_.ReadString(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\" + *name, "ModelName").value_or("")
          << "]";
    }
    return out.str();
  }
  std::string DeviceValue() const {
    return store_.ReadString(Hive::CurrentUser, kDeviceKeyPath, "Device").value_or("<none>");
  }

  testing::TempDir folder_;
  // The comma expression runs UseLocationsIn once folder_ exists and before bus_ and store_ are
  // constructed, since members initialise in declaration order; store_ therefore opens inside the
  // temporary folder.
  bool located_ = (testing::UseLocationsIn(folder_.path()), true);
  testing::PrivateBus bus_;
  SettingsStore store_;
  LanguageTable texts_{store_};
  ScriptedAnswers answers_;
  SessionLearningWizardTray tray_;
  platform::DetachedStarter starter_;
};

TEST_F(KitrosterDlgTest, TheListShowsTheDevicesInStoreOrderWithTheCurrentOneMarked) {
  struct Case {
    const char* what;
    std::vector<std::string> subkeys;
    std::optional<std::uint32_t> count;  // written over what Devices() wrote
    std::optional<std::string> device;
    std::vector<std::string> names;
    std::vector<int> marks;
    int current;
  };
  // Only the first Count subkeys are shown: Count 5 over two subkeys shows both, Count 2 over A,
  // B, C hides C so a Device of "C" marks nothing (current -1), and Count 0 shows none. "BOX" does
  // not match "Box", so matching is case-sensitive.
  const Case cases[] = {
      {"current in the middle", {"Cable", "Attic", "Sat"}, {}, "Cable", {"Attic", "Cable", "Sat"}, {kNot, kCur, kNot}, 1},
      {"no Device value", {"A", "B"}, {}, std::nullopt, {"A", "B"}, {kNot, kNot}, -1},
      {"Device names a removed box", {"A", "B"}, {}, "Gone", {"A", "B"}, {kNot, kNot}, -1},
      {"Device differs in letter case", {"Box"}, {}, "BOX", {"Box"}, {kNot}, -1},
      {"Count above the subkeys", {"A", "B"}, 5u, "B", {"A", "B"}, {kNot, kCur}, 1},
      {"Count below the subkeys", {"A", "B", "C"}, 2u, "C", {"A", "B"}, {kNot, kNot}, -1},
      {"Count 0", {"A"}, 0u, "A", {}, {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one store, so each starts from a user without devices.
    ClearDevices();
    Devices(c.subkeys, c.device);
    if (c.count) {
      ASSERT_TRUE(store_.WriteDword(Hive::CurrentUser, kDeviceKeyPath, "Count", *c.count));
    }
    auto dialog = Open();
    EXPECT_EQ(Names(*dialog), c.names);
    EXPECT_EQ(Marks(*dialog), c.marks);
    EXPECT_EQ(dialog->currentRow(), c.current);
    EXPECT_EQ(dialog->NameColumnTitle(), "Device Name");
  }
}

TEST_F(KitrosterDlgTest, WithoutTheDeviceKeyTheListIsEmptyAndClicksChangeNothing) {
  ASSERT_FALSE(store_.KeyExists(Hive::CurrentUser, kDeviceKeyPath));
  auto dialog = Open();
  EXPECT_TRUE(dialog->rows().empty());
  EXPECT_EQ(dialog->currentRow(), -1);
  answers_.answers = {kMessageBoxAccepted};
  // Clicks every column of rows -1, 0 and 1 with an accepting answer ready; with no rows nothing
  // is asked and the key is never created.
  for (int row : {-1, 0, 1}) {
    for (int column : {0, 1, 2}) dialog->OnClick(row, column);
  }
  EXPECT_TRUE(answers_.seen.empty());
  EXPECT_FALSE(store_.KeyExists(Hive::CurrentUser, kDeviceKeyPath));
  EXPECT_TRUE(dialog->rows().empty());
}

TEST_F(KitrosterDlgTest, OnlyTheMarkColumnOfAnotherRowChangesTheCurrentDevice) {
  struct Case {
    const char* what;
    int row;
    int column;
    std::string device;
    std::vector<int> marks;
  };
  // With current "B" at row 1, only a state-column click on a row inside the list moves Device;
  // name-column clicks and rows -1 or 3 leave "B".
  const Case cases[] = {
      {"mark of the first row", 0, CKitrosterDlg::kColumnState, "A", {kCur, kNot, kNot}},
      {"mark of the last row", 2, CKitrosterDlg::kColumnState, "C", {kNot, kNot, kCur}},
      {"mark of the current row", 1, CKitrosterDlg::kColumnState, "B", {kNot, kCur, kNot}},
      {"name of another row", 0, CKitrosterDlg::kColumnName, "B", {kNot, kCur, kNot}},
      {"name of the last row", 2, CKitrosterDlg::kColumnName, "B", {kNot, kCur, kNot}},
      {"name of the current row", 1, CKitrosterDlg::kColumnName, "B", {kNot, kCur, kNot}},
      {"beside the rows", -1, CKitrosterDlg::kColumnState, "B", {kNot, kCur, kNot}},
      {"below the last row", 3, CKitrosterDlg::kColumnState, "B", {kNot, kCur, kNot}},
  };
  Devices({"A", "B", "C"}, "B");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Put back each time, because an earlier case may have moved Device.
    ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", "B"));
    auto dialog = Open();
    // Row 2 is selected first so every case can check that the click leaves the selection at 2.
    dialog->OnItemSelected(2);
    dialog->OnClick(c.row, c.column);
    EXPECT_EQ(DeviceValue(), c.device);
    EXPECT_EQ(Marks(*dialog), c.marks);
    EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(answers_.seen.empty());
    // A click beside the rows keeps the last selected row.
    EXPECT_EQ(dialog->lastSelectedRow(), 2);
  }
}

TEST_F(KitrosterDlgTest, TheSelectionIsTheLastRowTheListSelected) {
  Devices({"A", "B", "C"}, "A");
  auto dialog = Open();
  EXPECT_EQ(dialog->lastSelectedRow(), -1);
  dialog->OnItemSelected(1);
  EXPECT_EQ(dialog->lastSelectedRow(), 1);
  // The list reporting no row or a row it does not have changes nothing.
  for (int row : {-1, 3, 99}) dialog->OnItemSelected(row);
  EXPECT_EQ(dialog->lastSelectedRow(), 1);
}

TEST_F(KitrosterDlgTest, RemovalAsksFirstAndKeepsTheCurrentDeviceWhereItCan) {
  struct Case {
    const char* what;
    std::string current;
    int row;
    int answer;
    std::vector<std::string> names;
    std::string device;  // afterwards
    std::uint32_t count;
    int currentRow;
    std::vector<int> marks;
  };
  // From A, B, C, D: removing A while C is current gives B, C, D with C now at row 1 and Count 3;
  // removing the current C makes the row before it, B, current; removing the current first row
  // makes the new first row current. Declined, 0 and 7 all keep everything.
  const Case cases[] = {
      {"a row above the current one", "C", 0, kMessageBoxAccepted, {"B", "C", "D"}, "C", 3, 1, {kNot, kCur, kNot}},
      {"a row below the current one", "B", 3, kMessageBoxAccepted, {"A", "B", "C"}, "B", 3, 1, {kNot, kCur, kNot}},
      {"the current row", "C", 2, kMessageBoxAccepted, {"A", "B", "D"}, "B", 3, 1, {kNot, kCur, kNot}},
      {"the current first row", "A", 0, kMessageBoxAccepted, {"B", "C", "D"}, "B", 3, 0, {kCur, kNot, kNot}},
      {"No", "C", 0, kMessageBoxDeclined, {"A", "B", "C", "D"}, "C", 4, 2, {kNot, kNot, kCur, kNot}},
      {"closed without an answer", "C", 3, 0, {"A", "B", "C", "D"}, "C", 4, 2, {kNot, kNot, kCur, kNot}},
      {"an unknown result", "A", 1, 7, {"A", "B", "C", "D"}, "A", 4, 0, {kCur, kNot, kNot, kNot}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDevices();
    Devices({"A", "B", "C", "D"}, c.current);
    // Taken before the dialog opens and compared only for answers other than accepted.
    const std::string before = Registry();
    auto dialog = Open();
    // Cleared after Open, so the size check below counts only the question of this click.
    answers_.seen.clear();
    answers_.answers = {c.answer};
    dialog->OnClick(c.row, CKitrosterDlg::kColumnRemove);
    ASSERT_EQ(answers_.seen.size(), 1u);
    EXPECT_EQ(Names(*dialog), c.names);
    EXPECT_EQ(Marks(*dialog), c.marks);
    EXPECT_EQ(dialog->currentRow(), c.currentRow);
    EXPECT_EQ(DeviceValue(), c.device);
    EXPECT_EQ(store_.ReadDword(Hive::CurrentUser, kDeviceKeyPath, "Count"), c.count);
    // The store holds what the list shows.
    auto reread = Open();
    EXPECT_EQ(Names(*reread), c.names);
    if (c.answer != kMessageBoxAccepted) {
      EXPECT_EQ(Registry(), before);
    }
  }
}

// The question's text, font height, device-manager variant, Yes/No mode and both captions are all
// fixed.
TEST_F(KitrosterDlgTest, TheRemovalQuestionIsTheDeviceManagersYesNoBox) {
  Devices({"A", "B"}, "A");
  auto dialog = Open();
  dialog->OnClick(1, CKitrosterDlg::kColumnRemove);
  ASSERT_EQ(answers_.seen.size(), 1u);
  const auto& seen = answers_.seen.front();
  EXPECT_EQ(seen.text, kRemoveQuestion);
  EXPECT_EQ(seen.fontHeight, 20);
  EXPECT_EQ(seen.variant, MessageBoxVariant::DeviceManager);
  EXPECT_EQ(seen.mode, MessageBoxMode::YesNo);
  EXPECT_EQ(seen.yes, "Yes");
  EXPECT_EQ(seen.no, "No");
}

// Count drops to 0 and the subkey goes, but Device still names the removed box.
TEST_F(KitrosterDlgTest, RemovingTheOnlyDeviceEmptiesTheListAndKeepsItsNameInDevice) {
  Devices({"Only"}, "Only");
  auto dialog = Open();
  answers_.answers = {kMessageBoxAccepted};
  dialog->OnClick(0, CKitrosterDlg::kColumnRemove);
  EXPECT_TRUE(dialog->rows().empty());
  EXPECT_EQ(dialog->currentRow(), -1);
  EXPECT_EQ(store_.ReadDword(Hive::CurrentUser, kDeviceKeyPath, "Count"), 0u);
  EXPECT_EQ(DeviceValue(), "Only");
  EXPECT_FALSE(store_.KeyExists(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\Only"));
}

// Both with no Device value and with one naming no row, the remove column asks nothing and writes
// nothing, while the state column still sets Device.
TEST_F(KitrosterDlgTest, WithoutACurrentDeviceNothingIsRemovedAndNothingAsked) {
  for (const std::optional<std::string>& device : {std::optional<std::string>(), std::optional<std::string>("Gone")}) {
    SCOPED_TRACE(device.value_or("<none>"));
    ClearDevices();
    Devices({"A", "B"}, device);
    const std::string before = Registry();
    auto dialog = Open();
    answers_.answers = {kMessageBoxAccepted};
    answers_.seen.clear();
    dialog->OnClick(0, CKitrosterDlg::kColumnRemove);
    EXPECT_TRUE(answers_.seen.empty());
    EXPECT_EQ(Registry(), before);
    EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"A", "B"}));
    // Selecting still works: the box becomes current.
    dialog->OnClick(1, CKitrosterDlg::kColumnState);
    EXPECT_EQ(DeviceValue(), "B");
    EXPECT_EQ(dialog->currentRow(), 1);
  }
}

TEST_F(KitrosterDlgTest, TheSelectionFollowsTheRowsAfterARemoval) {
  struct Case {
    int selected;
    int removed;
    int selectedAfter;
  };
  // Rows below a removed one move up: selected 3, remove 1 gives 2; removing the selected row 1
  // gives -1; removing row 2 keeps selection 0.
  for (const Case c : {Case{3, 1, 2}, Case{1, 1, -1}, Case{0, 2, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.selected << " " << c.removed);
    ClearDevices();
    Devices({"A", "B", "C", "D"}, "A");
    auto dialog = Open();
    dialog->OnItemSelected(c.selected);
    answers_.answers = {kMessageBoxAccepted};
    dialog->OnClick(c.removed, CKitrosterDlg::kColumnRemove);
    EXPECT_EQ(dialog->lastSelectedRow(), c.selectedAfter);
  }
}

TEST_F(KitrosterDlgTest, ARowThatNoLongerNamesTheSameDeviceIsNeitherRemovedNorSelected) {
  // Another device list removed "A" after this one was filled: row 1 of
  // this list shows "B", which the store now has at index 0.
  Devices({"A", "B", "C"}, "A");
  auto dialog = Open();
  // A second list over the same store; removing its row 0 ("A", the current one) returns 0 and
  // moves Device to "B".
  DeviceList other{DeviceRegistry(store_)};
  other.Fill();
  ASSERT_EQ(other.RemoveDevice(0), 0);
  ASSERT_EQ(DeviceValue(), "B");

  answers_.answers = {kMessageBoxAccepted};
  // Row 1 still shows "B" here, while the store's index 1 is now "C"; neither key is deleted.
  dialog->OnClick(1, CKitrosterDlg::kColumnRemove);
  EXPECT_TRUE(store_.KeyExists(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\C"));
  EXPECT_TRUE(store_.KeyExists(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\B"));
  // The list was read again instead.
  EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(Marks(*dialog), (std::vector<int>{kCur, kNot}));

  other.Fill();
  ASSERT_EQ(other.RemoveDevice(1), 0);  // "C" goes; this list still shows it at row 1
  // Row 1 still shows "C", which is gone; Device stays "B" and the list is reread down to "B".
  dialog->OnClick(1, CKitrosterDlg::kColumnState);
  EXPECT_EQ(DeviceValue(), "B");
  EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"B"}));
}

TEST_F(KitrosterDlgTest, ColumnZeroFillsWhatTheOtherColumnsLeaveAndIs17PixelsNarrowerOnOverflow) {
  // The template's list is 443 pixels wide.
  EXPECT_EQ(CKitrosterDlg::InitialColumnWidths(443), (std::array<int, 3>{26, 380, 26}));
  // Sets the expected starting widths for a 443- and a 100-pixel list.
  EXPECT_EQ(CKitrosterDlg::InitialColumnWidths(100), (std::array<int, 3>{6, 86, 6}));

  struct Case {
    int listWidth;
    int nameWidth;
    int removeWidth;
    bool overflow;
    int present;
    std::optional<int> width;
  };
  // The expected widths are the list width minus the other two columns minus 5, and 17 less on
  // overflow: 443-380-26-5 = 32, 1000-860-60-5 = 75, 15 and 58 with overflow. No width comes back
  // when the result equals the present width or is not above zero (411 gives 0, 420 with overflow
  // gives -8).
  const Case cases[] = {
      {443, 380, 26, false, 26, 32},  {443, 380, 26, true, 26, 15},   {1000, 860, 60, false, 60, 75},
      {1000, 860, 60, true, 60, 58},  {443, 380, 26, false, 32, {}},  // already that wide
      {411, 380, 26, false, 0, {}},   // nothing left
      {420, 380, 26, true, 0, {}},    // less than nothing left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.listWidth << (c.overflow ? " overflow" : " fits"));
    auto dialog = Open();
    EXPECT_EQ(dialog->FitColumn0(c.listWidth, c.nameWidth, c.removeWidth, c.overflow, c.present), c.width);
    EXPECT_EQ(dialog->rememberedListWidth(), c.listWidth);
  }
  // The list rectangle is remembered once; later fits use it.
  auto dialog = Open();
  ASSERT_EQ(dialog->FitColumn0(443, 380, 26, false, 0), 32);
  // Computed from the remembered 443, not 900: 443-380-26-5-17 = 15.
  EXPECT_EQ(dialog->FitColumn0(900, 380, 26, true, 32), 15);
  EXPECT_EQ(dialog->rememberedListWidth(), 443);
  EXPECT_EQ(dialog->column0Width(), 15);
}

TEST_F(KitrosterDlgTest, PlusAsksTheTrayWindowAndShowsTheDeviceTheWizardRegistered) {
  Devices({"Old"}, "Old");
  // The wizard callback registers "New" through a second SettingsStore, as another program would,
  // before the tray records the message; the dialog then shows it first, in name order, and marked
  // current.
  TrayWindowThread tray([this] {
    DeviceEntry entry;
    entry.brandName = "User Defined";
    entry.modelName = "New";
    entry.modelFile = "/keys/New.txt";
    // The wizard is another program with a store of its own.
    ASSERT_TRUE(DeviceRegistry(SettingsStore()).RegisterDevice(entry, false));
  });
  ASSERT_TRUE(tray.ok());
  auto dialog = Open();
  // Fitted before Add, so column0Width still being 32 afterwards shows the width survives the
  // reread.
  ASSERT_TRUE(dialog->FitColumn0(443, 380, 26, false, 26).has_value());
  dialog->OnItemSelected(0);
  // Collects debug output during OnAdd; the tray path must print nothing.
  platform::DebugCapture lines;
  dialog->OnAdd();
  const auto received = tray.received();
  ASSERT_EQ(received.size(), 1u);
  // Exactly one message with the expected number and both parameters zero.
  EXPECT_EQ(received[0].message, 1125u);
  EXPECT_EQ(received[0].wParam, 0u);
  EXPECT_EQ(received[0].lParam, 0);
  EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"New", "Old"}));
  EXPECT_EQ(Marks(*dialog), (std::vector<int>{kCur, kNot}));
  EXPECT_EQ(dialog->currentRow(), 0);
  EXPECT_EQ(dialog->column0Width(), 32);
  EXPECT_TRUE(lines.Lines().empty());
}

TEST_F(KitrosterDlgTest, PlusWithoutTheTrayStartsTheWizardProgramOrSaysWhatIsMissing) {
  const testing::TempDir programs;
  // The script writes its own path and then each argument on separate lines to a .tmp file and
  // renames it, so the record appears whole or not at all.
  const std::string record = programs.File("started.txt");
  const std::string script = programs.File("fake-keywise");
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" << record << ".tmp' && mv '" << record << ".tmp' '"
        << record << "'\n";
  }
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);

  struct Case {
    const char* what;
    bool key;
    std::optional<std::string> appPath;
    std::optional<std::string> learningFile;
    std::string line;  // the debug line; empty: the program starts
  };
  // A missing key, AppPath or LearningFile, or an empty value, each prints one debug line and
  // starts nothing; AppPath with or without a trailing separator starts the same script.
  const Case cases[] = {
      {"no Quorvane key", false, {}, {}, "Can not find Quorvane registry key."},
      {"no AppPath", true, {}, "fake-keywise", "Get Quorvane path failed."},
      {"empty AppPath", true, "", "fake-keywise", "Get Quorvane path failed."},
      {"no LearningFile", true, programs.path(), {}, "Get learing file failed."},
      {"empty LearningFile", true, programs.path(), "", "Get learing file failed."},
      {"AppPath without a separator", true, programs.path(), "fake-keywise", ""},
      {"AppPath with a separator", true, programs.path() + "/", "fake-keywise", ""},
  };
  Devices({"A"}, "A");
  // A window of the tray's class under another title is not the tray.
  TrayWindowThread impostor({}, "SomethingElse");
  ASSERT_TRUE(impostor.ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts without the key; these deletes are unchecked because the values may
    // already be missing.
    store_.DeleteValue(Hive::LocalMachine, kQuorvaneKeyPath, "AppPath");
    store_.DeleteValue(Hive::LocalMachine, kQuorvaneKeyPath, "LearningFile");
    store_.DeleteKey(Hive::LocalMachine, kQuorvaneKeyPath);
    ASSERT_FALSE(store_.KeyExists(Hive::LocalMachine, kQuorvaneKeyPath));
    if (c.key) {
      ASSERT_TRUE(store_.EnsureKey(Hive::LocalMachine, kQuorvaneKeyPath));
    }
    if (c.appPath) {
      ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, kQuorvaneKeyPath, "AppPath", *c.appPath));
    }
    if (c.learningFile) {
      ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, kQuorvaneKeyPath, "LearningFile", *c.learningFile));
    }
    // Removes an earlier case's record so it cannot satisfy this case.
    std::remove(record.c_str());
    auto dialog = Open();
    platform::DebugCapture lines;
    dialog->OnAdd();
    if (!c.line.empty()) {
      EXPECT_EQ(lines.Lines(), std::vector<std::string>{c.line});
      EXPECT_FALSE(std::ifstream(record).good());
      continue;
    }
    EXPECT_TRUE(lines.Lines().empty());
    // The program is started detached, so the record is polled for up to 20 s.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!std::ifstream(record).good() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    std::ifstream started(record);
    std::string program;
    std::string argument;
    std::string more;
    std::getline(started, program);
    std::getline(started, argument);
    EXPECT_EQ(program, script);
    EXPECT_EQ(argument, "tesk");
    // Nothing past the program path and one argument.
    EXPECT_FALSE(std::getline(started, more));
    // The list is not read again in this case.
    EXPECT_EQ(Names(*dialog), std::vector<std::string>{"A"});
  }
  // The impostor has the tray's class but another title, and gets no message, so the tray is found
  // by title as well as class.
  EXPECT_TRUE(impostor.received().empty());
}

// The removed device's schedules, through the real service.
class KitrosterScheduleRemovalTest : public KitrosterDlgTest {
 protected:
  // The base SetUp runs first so the private bus exists before the service process starts and the
  // client connects with default options.
  void SetUp() override {
    KitrosterDlgTest::SetUp();
    const platform::Status started = service_.Start();
    ASSERT_TRUE(started.ok()) << service_.Output();
    auto client = automation::ScheduleProgramClient::Connect();
    ASSERT_TRUE(client.ok()) << client.error().message;
    client_ = std::move(*client);
  }

  // Each schedule is a daily box at the given hour whose device field carries the device name.
  void Add(const std::string& id, const std::string& device, int hour) {
    auto box = testing::DailyBox(id, hour, 0, 30);
    wire::SetText(box.device, device);
    const auto added = client_->AddScheduleProgram2(box);
    ASSERT_TRUE(added.ok());
    ASSERT_EQ(added->hr, platform::S_OK) << id << " nErr " << added->nErr;
  }

  // Reads every schedule by index and sorts the IDs, so comparisons do not depend on the service's
  // order.
  std::vector<std::string> ScheduleIds() {
    std::vector<std::string> ids;
    const auto count = client_->GetScheduleProgramNum();
    for (std::int32_t i = 0; count.ok() && i < count->nNum; ++i) {
      const auto reply = client_->GetScheduleProgramEx2(i);
      if (reply.ok() && reply->box) ids.push_back(wire::GetText(reply->box->ID));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  testing::ServiceProcess service_;
  std::unique_ptr<automation::ScheduleProgramClient> client_;
};

// Removing "Cable" takes SI_1 and SI_3 ("cable" matches regardless of case) but leaves "Cable 2"
// and "Sat"; the debug line reports the count of 2.
TEST_F(KitrosterScheduleRemovalTest, RemovingADeviceRemovesItsSchedulesInTheService) {
  Devices({"Cable", "Sat"}, "Sat");
  Add("SI_1", "Cable", 6);
  Add("SI_2", "Sat", 8);
  Add("SI_3", "cable", 10);  // the same key name in other letters
  Add("SI_4", "Cable 2", 12);
  auto dialog = Open(CKitrosterApp::ServiceScheduleRemoval());

  // No keeps the schedules as well.
  answers_.answers = {kMessageBoxDeclined};
  dialog->OnClick(0, CKitrosterDlg::kColumnRemove);
  EXPECT_EQ(ScheduleIds(), (std::vector<std::string>{"SI_1", "SI_2", "SI_3", "SI_4"}));

  platform::DebugCapture lines;
  answers_.answers = {kMessageBoxAccepted};
  dialog->OnClick(0, CKitrosterDlg::kColumnRemove);
  EXPECT_EQ(Names(*dialog), std::vector<std::string>{"Sat"});
  EXPECT_EQ(ScheduleIds(), (std::vector<std::string>{"SI_2", "SI_4"}));
  EXPECT_TRUE(lines.Contains("2 schedule(s) of \"Cable\" removed")) << ::testing::PrintToString(lines.Lines());
}

TEST_F(KitrosterScheduleRemovalTest, WithoutTheServiceTheDeviceStillGoesAndTheDebugOutputSaysSo) {
  Devices({"Cable", "Sat"}, "Sat");
  Add("SI_1", "Cable", 6);
  // The client goes before the service ends, and WaitForExit makes sure the service is gone before
  // the dialog tries the removal.
  client_.reset();
  service_.Terminate();
  ASSERT_TRUE(service_.WaitForExit(20s).has_value());
  auto dialog = Open(CKitrosterApp::ServiceScheduleRemoval());
  platform::DebugCapture lines;
  answers_.answers = {kMessageBoxAccepted};
  dialog->OnClick(0, CKitrosterDlg::kColumnRemove);
  EXPECT_EQ(Names(*dialog), std::vector<std::string>{"Sat"});
  EXPECT_FALSE(store_.KeyExists(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\Cable"));
  EXPECT_TRUE(lines.Contains("schedules of \"Cable\" not removed")) << ::testing::PrintToString(lines.Lines());
}

}  // namespace
}  // namespace quorvane::devmanager
